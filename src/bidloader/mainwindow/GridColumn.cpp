/*
 * Gives one column of a table view an object name and passes caption and visibility calls to the
 * view; as the view's child it can be found by name and is deleted with it.
 */
#include "bidloader/mainwindow/GridColumn.h"

#include <QAbstractItemModel>
#include <QTableView>

GridColumn::GridColumn(const QString& name, QTableView* view, int index)
    : QObject(view)
    , m_view(view)
    , m_index(index)
{
    setObjectName(name);
}

QString GridColumn::caption() const
{
    return m_view->model()->headerData(m_index, Qt::Horizontal).toString();
}

bool GridColumn::isVisible() const
{
    return !m_view->isColumnHidden(m_index);
}

void GridColumn::setVisible(bool visible)
{
    m_view->setColumnHidden(m_index, !visible);
}
