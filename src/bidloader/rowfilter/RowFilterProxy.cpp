/*
 * Filters the rows of a source model by one tree and lets the conditions of a single column be
 * read and replaced within it. Each change, whether of the columns, of one column or of the whole
 * tree, ends in setFilter, which keeps the tree and its compiled matcher in step. The view's row
 * checks then go through filterAcceptsRow to that matcher.
 */
#include "bidloader/rowfilter/RowFilterProxy.h"

#include "bidloader/rowfilter/FilterWords.h"

#include <QSet>

#include <algorithm>

namespace rowfilter {

// The old filter is dropped because its conditions name columns by index, which may mean something
// else in the new list.
void RowFilterProxy::setFilterColumns(QList<FilterColumn> columns)
{
    m_columns = std::move(columns);
    setFilter(FilterNode::group(GroupKind::And));
}

bool RowFilterProxy::isFilterable(int column) const
{
    return column >= 0 && column < m_columns.size() && !m_columns.at(column).key.isEmpty();
}

void RowFilterProxy::setFilter(FilterNode root)
{
    // A lone condition is wrapped, so m_root is always a group; columnFilter and setColumnFilter
    // read its kind and members on that ground.
    m_root = root.isGroup ? std::move(root) : FilterNode::group(GroupKind::And, { std::move(root) });
    // The matcher must be replaced before the rows are judged again, since filterAcceptsRow reads
    // it; the signal goes last, so listeners find the new rows.
    m_matcher = FilterMatcher(m_root, m_columns);
    invalidateRowsFilter();
    emit filterChanged();
}

// Looks only at the direct members of an And root, since elsewhere a column's conditions cannot be
// taken out without changing the meaning of the rest. The column must not be -1, which soleColumn
// gives for mixed members.
std::optional<FilterNode> RowFilterProxy::columnFilter(int column) const
{
    if (m_root.kind != GroupKind::And)
        return std::nullopt;
    std::vector<FilterNode> own;
    for (const FilterNode& member : m_root.members) {
        if (!member.isEmpty() && member.soleColumn() == column)
            own.push_back(member);
    }
    if (own.empty())
        return std::nullopt;
    if (own.size() == 1)
        return own.front();
    return FilterNode::group(GroupKind::And, std::move(own));
}

void RowFilterProxy::setColumnFilter(int column, const std::optional<FilterNode>& node)
{
    // Works on a copy, so m_root changes only through setFilter.
    FilterNode root = m_root;
    // The row's conditions join the others by "И".
    if (root.kind != GroupKind::And)
        root = FilterNode::group(
            GroupKind::And, root.isEmpty() ? std::vector<FilterNode> {} : std::vector<FilterNode> { root });
    // Removing the column's old members first makes this a replacement; members that mix columns
    // stay. Empty groups go as well, so they do not pile up over edits.
    std::erase_if(root.members,
        [column](const FilterNode& member) { return member.isEmpty() || member.soleColumn() == column; });
    if (node && !node->isEmpty())
        root.members.push_back(*node);
    setFilter(std::move(root));
}

// The text becomes a Contains value as typed, so "%" and "_" in it work as wildcards.
void RowFilterProxy::setColumnText(int column, const QString& text)
{
    if (text.isEmpty())
        setColumnFilter(column, std::nullopt);
    else
        setColumnFilter(column, FilterNode::leaf({ column, Operator::Contains, { text } }));
}

QString RowFilterProxy::words() const
{
    return filterWords(m_root, m_columns);
}

// Reads the source model and not the filtered rows, so values hidden by the present filter are
// offered too. Only top rows are read, and texts differing in case count as different.
QStringList RowFilterProxy::distinctValues(int column) const
{
    QStringList values;
    if (!sourceModel() || !isFilterable(column))
        return values;
    QSet<QString> seen;
    for (int row = 0; row < sourceModel()->rowCount(); ++row) {
        const QString text = sourceModel()->index(row, column).data().toString();
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            values << text;
        }
    }
    const ValueType type = m_columns.at(column).type;
    // Sorting by parsed value puts "9" before "10" in a number column. Texts that compare as
    // equal, and those that cannot be read, keep their source order among themselves.
    std::stable_sort(values.begin(), values.end(), [type](const QString& left, const QString& right) {
        const std::optional<QVariant> l = parseShownValue(type, left);
        const std::optional<QVariant> r = parseShownValue(type, right);
        // Texts the type cannot read come last.
        if (l && r)
            return compareValues(*l, *r) < 0;
        return l.has_value() && !r.has_value();
    });
    return values;
}

bool RowFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid())
        return true;
    // Cells are fetched only for conditions reached, and the lambda may capture by reference
    // because passes() does not keep it.
    return m_matcher.passes(
        [&](int column) { return sourceModel()->index(sourceRow, column, sourceParent).data().toString(); });
}

} // namespace rowfilter
