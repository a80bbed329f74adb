#pragma once

#include "bidloader/rowfilter/FilterColumn.h"
#include "bidloader/rowfilter/FilterMatcher.h"
#include "bidloader/rowfilter/FilterTree.h"

#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <optional>

namespace rowfilter {

// The rows of a list that pass its filter, one tree of groups and conditions for the whole list.
// The filter row under a grid edits the conditions of one column at a time, kept at the top of the
// tree; the filter builder edits the whole tree. Cells are judged by the text they show. In a tree
// list only the top rows are judged: rows under a row that passes stay with it.
class RowFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The columns by the source model's order; those without a key are not filtered.
    void setFilterColumns(QList<FilterColumn> columns);
    const QList<FilterColumn>& filterColumns() const { return m_columns; }
    bool isFilterable(int column) const;

    const FilterNode& filter() const { return m_root; }
    void setFilter(FilterNode root);

    // The conditions about this column alone at the top of the filter; nothing when there are none.
    std::optional<FilterNode> columnFilter(int column) const;
    // Puts these in their place, or takes them away.
    void setColumnFilter(int column, const std::optional<FilterNode>& node);
    // What is typed into the column's filter cell: the rows whose cell contains it, without regard to
    // case; an empty text drops the column's conditions.
    void setColumnText(int column, const QString& text);

    // The whole filter in words; empty without conditions.
    QString words() const;
    // The different texts the column's cells show, without blanks, in the column's order.
    QStringList distinctValues(int column) const;

signals:
    void filterChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QList<FilterColumn> m_columns;
    FilterNode m_root;
    FilterMatcher m_matcher;
};

} // namespace rowfilter
