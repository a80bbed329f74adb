/*
 * Builds the filter's column list by position: key number n is paired with the header caption of
 * model column n, and model columns past the end of the key list are left out.
 */
#include "bidloader/rowfilter/FilterColumn.h"

#include <QAbstractItemModel>

namespace rowfilter {

QList<FilterColumn> headerColumns(const QAbstractItemModel& model, const QList<ColumnKey>& keys)
{
    QList<FilterColumn> columns;
    for (int c = 0; c < keys.size(); ++c)
        columns.append({ keys.at(c).key, model.headerData(c, Qt::Horizontal).toString(), keys.at(c).type });
    return columns;
}

} // namespace rowfilter
