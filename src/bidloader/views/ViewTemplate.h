#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace dataset {
class ClientDataSet;
}

// One column of a bid view as the view template describes it.
struct ViewColumnInfo {
    int ColumnNum = 0; // "column_position" less 1
    QString name; // column and field name
    QString caption; // "name_header", or the name when that is empty
    bool visible = false;
    QVariant width; // "FIELD_WIDTH"; Null keeps the default
    QString CorrespondFieldName; // "NAME_CORRESPOND_FIELD"; empty: none
    int EditType = 0; // "client_grid_number": 1 a text filter cell, else a drop-down one
};

// The columns of the open template dataset, one per record in order. A record whose
// "column_position" is not the next number is a bad template and raises platform::UserError.
QList<ViewColumnInfo> readViewTemplate(dataset::ClientDataSet& rows);

// Index of the column of that name (without regard to case), or -1.
int viewColumnIndex(const QList<ViewColumnInfo>& columns, const QString& name);
