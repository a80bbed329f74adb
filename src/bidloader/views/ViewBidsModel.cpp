/*
 * Builds a tree from the flat records of a page and produces the cell texts shown for it.
 * setColumns comes first; setPage then ties each column to a field position and links the nodes by
 * their ids. An index carries its node's position in m_nodes as internal id, so it leads straight
 * to the record and is valid only until the next reset. Collapsing or expanding a row changes its
 * flag and may swap values inside the record, and displayText reads both, so a cell's text depends
 * on the state of its row.
 */
#include "bidloader/views/ViewBidsModel.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "platform/FormatSettings.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

const QChar noBreakSpace(0x00A0);

bool isAmountColumn(const QString& name)
{
    for (const char* amount : { "START_PRICE", "LOT_VALUE", "SUM_NDS", "PRICE_WITH_NDS" }) {
        if (name.compare(QLatin1String(amount), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An absent value and a Null one count alike.
bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Every display of an amount leaves the program's thousands separator at the no-break space, also
// when it fails: the displays that follow group with it.
class NoBreakSpaceAfterwards {
public:
    NoBreakSpaceAfterwards() = default;
    ~NoBreakSpaceAfterwards() { platform::FormatSettings::global().thousandSeparator = noBreakSpace; }
    NoBreakSpaceAfterwards(const NoBreakSpaceAfterwards&) = delete;
    NoBreakSpaceAfterwards& operator=(const NoBreakSpaceAfterwards&) = delete;
};

} // namespace

ViewBidsModel::ViewBidsModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void ViewBidsModel::setColumns(const QList<ViewColumnInfo>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_nodes.clear();
    m_lots.clear();
    // The old rows are gone, so each column points to no field until the next setPage resolves it.
    m_columnField.assign(size_t(m_columns.size()), -1);
    endResetModel();
}

void ViewBidsModel::clear()
{
    setPage({}, {});
}

// The first field with a matching name wins, without regard to case; -1 means that the page lacks
// it.
int ViewBidsModel::fieldOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void ViewBidsModel::setPage(const QList<dataset::FieldDef>& fields, const QList<dataset::Record>& rows)
{
    beginResetModel();
    m_fields = fields;
    m_columnField.clear();
    // Names are resolved once per page so that painting a cell needs no search. m_fields has to be
    // replaced first, because fieldOf searches it.
    for (const ViewColumnInfo& column : m_columns)
        m_columnField.push_back(fieldOf(column.name));
    m_nodes.clear();
    m_lots.clear();
    m_nodes.reserve(size_t(rows.size()));
    const int idField = fieldOf(QStringLiteral("id_good"));
    const int parentField = fieldOf(QStringLiteral("add_good"));
    QHash<QString, int> nodeById;
    // One node is made per record in page order, so a node number is also the record's position,
    // which recordOf relies on. Ids are keyed as text; when an id occurs twice, the later record
    // takes the key.
    for (const dataset::Record& record : rows) {
        Node node;
        node.values = record;
        m_nodes.push_back(std::move(node));
        if (idField >= 0 && !isNull(record.value(idField)))
            nodeById.insert(record.value(idField).toString(), int(m_nodes.size() - 1));
    }
    // Linking needs a second pass because a sub-lot may stand before its lot on the page. With
    // id_good 10, 11, 12 and add_good -1, 10, 11 in this order, node 0 becomes lot 0, node 1 its
    // first child, and node 2 becomes lot 1, since its parent is already a sub-lot.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node& node = m_nodes[i];
        const QVariant parentId = parentField >= 0 ? node.values.value(parentField) : QVariant();
        // A sub-lot whose lot is not on the page is shown as a lot of its own, never dropped.
        const int parent = isNull(parentId) ? -1 : nodeById.value(parentId.toString(), -1);
        // The last two tests also prevent cycles. A record naming itself becomes a lot, and of two
        // records naming each other the first goes under the second, which then becomes a lot.
        if (parent < 0 || parent == int(i) || m_nodes[size_t(parent)].parent >= 0) {
            node.row = int(m_lots.size());
            m_lots.push_back(int(i));
        } else {
            node.parent = parent;
            // The row is taken before the push, so it equals the child's position in the list;
            // parent() builds its indexes from it.
            node.row = int(m_nodes[size_t(parent)].children.size());
            m_nodes[size_t(parent)].children.push_back(int(i));
        }
    }
    endResetModel();
}

// The value -1 stands for the invisible root, whose children are the lots.
int ViewBidsModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex ViewBidsModel::indexOfNode(int node, int column) const
{
    if (node < 0)
        return {};
    // The stored row spares a search among the siblings each time a view asks for a parent.
    return createIndex(m_nodes[size_t(node)].row, column, quintptr(node));
}

QModelIndex ViewBidsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const int parentNode = nodeOf(parent);
    const std::vector<int>& list = parentNode < 0 ? m_lots : m_nodes[size_t(parentNode)].children;
    if (row >= int(list.size()))
        return {};
    return createIndex(row, column, quintptr(list[size_t(row)]));
}

QModelIndex ViewBidsModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
    // Parents are given in column 0, the only column under which rowCount reports children.
    return node < 0 ? QModelIndex() : indexOfNode(m_nodes[size_t(node)].parent, 0);
}

int ViewBidsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int node = nodeOf(parent);
    return int(node < 0 ? m_lots.size() : m_nodes[size_t(node)].children.size());
}

int ViewBidsModel::columnCount(const QModelIndex&) const
{
    return int(m_columns.size());
}

QVariant ViewBidsModel::nodeValue(int node, int field) const
{
    return field < 0 ? QVariant() : m_nodes[size_t(node)].values.value(field);
}

QVariant ViewBidsModel::value(const QModelIndex& index, const QString& field) const
{
    const int node = nodeOf(index);
    return node < 0 ? QVariant() : nodeValue(node, fieldOf(field));
}

// Scans the page in order and compares ids as text, so a number and its text form match. A Null id
// matches nothing.
QModelIndex ViewBidsModel::indexOfGood(const QVariant& idGood) const
{
    const int field = fieldOf(QStringLiteral("id_good"));
    if (field < 0 || isNull(idGood))
        return {};
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const QVariant id = m_nodes[i].values.value(field);
        if (!isNull(id) && id.toString() == idGood.toString())
            return indexOfNode(int(i), 0);
    }
    return {};
}

bool ViewBidsModel::isCollapsed(const QModelIndex& index) const
{
    const int node = nodeOf(index);
    return node >= 0 && m_nodes[size_t(node)].collapsed;
}

bool ViewBidsModel::hasSubLots(const QModelIndex& index) const
{
    const int node = nodeOf(index);
    return node >= 0 && !m_nodes[size_t(node)].children.empty();
}

// Swaps the two values inside the record, so a second call swaps them back. A pair has to be named
// from one side only: if both columns named each other, the loop would swap them twice and leave
// them unchanged.
void ViewBidsModel::exchangeCorresponding(int node)
{
    dataset::Record& values = m_nodes[size_t(node)].values;
    const platform::FormatSettings& format = platform::FormatSettings::global();
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        const QString& other = m_columns.at(c).CorrespondFieldName;
        if (other.isEmpty())
            continue;
        const int from = m_columnField[size_t(c)];
        const int to = fieldOf(other);
        if (from < 0 || to < 0)
            continue;
        // Exchanged as text, as the cells show them.
        const QString a = format.valueToText(values.value(from));
        const QString b = format.valueToText(values.value(to));
        values[from] = b;
        values[to] = a;
    }
    // The whole row is reported, since both columns of a pair have changed and the amount cells
    // depend on the collapsed flag.
    emit dataChanged(indexOfNode(node, 0), indexOfNode(node, columnCount() - 1));
}

void ViewBidsModel::rowCollapsed(const QModelIndex& index)
{
    const int node = nodeOf(index);
    if (node < 0)
        return;
    // The flag is set before the exchange because the signal sent there makes views read the cells
    // again, and shownAmount depends on it.
    m_nodes[size_t(node)].collapsed = true;
    exchangeCorresponding(node);
}

void ViewBidsModel::rowExpanded(const QModelIndex& index, bool exchange)
{
    const int node = nodeOf(index);
    if (node < 0)
        return;
    Node& n = m_nodes[size_t(node)];
    n.collapsed = false;
    // The row is reported even without an exchange, because its amounts change from the sum to the
    // lot's own values.
    if (exchange && n.parent < 0 && !n.children.empty())
        exchangeCorresponding(node);
    else
        emit dataChanged(indexOfNode(node, 0), indexOfNode(node, columnCount() - 1));
}

// The sum starts from the row's own value and adds the leaves below it. A lot of 100 with sub-lots
// of 20 and 30 shows 150 while collapsed and 100 when expanded.
QVariant ViewBidsModel::shownAmount(int node, int field) const
{
    QVariant sum = nodeValue(node, field);
    const Node& n = m_nodes[size_t(node)];
    // Nodes start out collapsed, sub-lots included, so the flag alone does not tell that there is
    // something to add.
    if (!n.collapsed || n.children.empty())
        return sum;
    // Null in any addend makes the sum Null, as variant addition does.
    auto add = [&](auto&& self, int below) -> void {
        for (int child : m_nodes[size_t(below)].children) {
            // A node with children adds only its leaves; its own value is left out unless it is
            // the row being shown.
            if (!m_nodes[size_t(child)].children.empty()) {
                self(self, child);
                continue;
            }
            const QVariant leaf = nodeValue(child, field);
            if (isNull(sum) || isNull(leaf)) {
                sum = QVariant();
                continue;
            }
            // An exchange leaves text in the record, so both addends are read through the format
            // settings. One that cannot be read as a number turns the sum into Null, and it stays
            // Null for the remaining leaves.
            const auto a = platform::FormatSettings::global().valueToFloat(sum);
            const auto b = platform::FormatSettings::global().valueToFloat(leaf);
            sum = (a && b) ? QVariant(double(*a + *b)) : QVariant();
        }
    };
    add(add, node);
    return sum;
}

QString ViewBidsModel::displayText(const QModelIndex& index) const
{
    const int node = nodeOf(index);
    if (node < 0 || index.column() >= columnCount())
        return {};
    const QString& name = m_columns.at(index.column()).name;
    const int field = m_columnField[size_t(index.column())];
    const platform::FormatSettings& format = platform::FormatSettings::global();
    if (!isAmountColumn(name))
        return format.valueToText(nodeValue(node, field));

    // Its destructor runs after the returned text has been built, so the separator is reset only
    // once this cell is finished.
    const NoBreakSpaceAfterwards separator;
    const QVariant amount = shownAmount(node, field);
    // LOT_VALUE leaves here, before the precision and the "-" for Null are applied.
    if (name.compare(QLatin1String("LOT_VALUE"), Qt::CaseInsensitive) == 0)
        return ColumnDisplayText(amount, QStringLiteral("LOT_VALUE"));
    QVariant precision = nodeValue(node, fieldOf(QStringLiteral("PRECISION")));
    // Two decimals are used when the row has no precision or the page lacks that field.
    if (isNull(precision))
        precision = 2;
    if (isNull(amount))
        return QStringLiteral("-");
    return FormatAmount(format.valueToText(amount), precision);
}

QVariant ViewBidsModel::data(const QModelIndex& index, int role) const
{
    const int node = nodeOf(index);
    if (node < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: return displayText(index);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::DecorationRole:
        // The folder icon marks rows with sub-lots, in the first column only.
        if (index.column() == 0 && !m_nodes[size_t(node)].children.empty())
            return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        return {};
    case CollapsedPriceRole:
        return m_nodes[size_t(node)].collapsed && !m_nodes[size_t(node)].children.empty()
            && m_columns.at(index.column()).name.compare(QLatin1String("START_PRICE"), Qt::CaseInsensitive)
            == 0;
    default: return {};
    }
}

QVariant ViewBidsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    return {};
}

Qt::ItemFlags ViewBidsModel::flags(const QModelIndex& index) const
{
    // No editable flag is given, so views do not open editors on these cells.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
