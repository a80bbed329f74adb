/*
 * Narrows a grid to the rows that match the filters of several columns at once: one cell without
 * its text is enough to drop a row, and with no filters stored a row stays.
 */
#include "bidloader/consignees/ColumnFilterProxy.h"

void ColumnFilterProxy::setColumnFilter(int column, const QString& text)
{
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    invalidateRowsFilter();
}

bool ColumnFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The keys serve as source columns, so callers must number columns as the source model does.
    for (auto filter = m_filters.cbegin(); filter != m_filters.cend(); ++filter) {
        const QString cell = sourceModel()->index(sourceRow, filter.key(), sourceParent).data().toString();
        if (!cell.contains(filter.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}
