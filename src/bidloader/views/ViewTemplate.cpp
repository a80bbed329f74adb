/*
 * Reads the open template dataset into a list of columns and finds a column in such a list by
 * name. Each position is checked against the list's length before its column is appended, so
 * ColumnNum is also the column's index in the returned list.
 */
#include "bidloader/views/ViewTemplate.h"

#include "dataset/ClientDataSet.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"

QList<ViewColumnInfo> readViewTemplate(dataset::ClientDataSet& rows)
{
    const platform::FormatSettings& format = platform::FormatSettings::global();
    QList<ViewColumnInfo> columns;
    for (rows.first(); !rows.eof(); rows.next()) {
        ViewColumnInfo column;
        column.ColumnNum = rows.value(u"column_position").toInt() - 1;
        // With two columns read, the next must have position 3, since 3 − 1 equals the size 2. A
        // gap, a repeat or a null position (read as 0, giving −1) raises the error, and no partial
        // list is returned.
        if (column.ColumnNum != columns.size())
            throw platform::UserError(QStringLiteral("Шаблон просмотра: столбец %1 стоит на месте %2")
                                          .arg(column.ColumnNum + 1)
                                          .arg(columns.size() + 1));
        column.name = format.valueToText(rows.value(u"name"));
        column.caption = format.valueToText(rows.value(u"name_header"));
        if (column.caption.isEmpty())
            column.caption = column.name;
        column.visible = rows.value(u"visibility").toInt() != 0;
        column.width = rows.value(u"FIELD_WIDTH");
        column.CorrespondFieldName = format.valueToText(rows.value(u"NAME_CORRESPOND_FIELD")).trimmed();
        column.EditType = rows.value(u"client_grid_number").toInt();
        columns.append(column);
    }
    return columns;
}

int viewColumnIndex(const QList<ViewColumnInfo>& columns, const QString& name)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
