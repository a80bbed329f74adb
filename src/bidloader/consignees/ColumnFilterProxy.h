#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

// The rows whose cells contain, without regard to case, the text typed above their columns: what
// the filter row of a consignee grid keeps.
class ColumnFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // An empty text drops the column's filter.
    void setColumnFilter(int column, const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QHash<int, QString> m_filters;
};
