#pragma once

#include "bidloader/rowfilter/FilterValues.h"

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace rowfilter {

// A column a list lets filter: the name the filter file knows it by, the caption the windows show,
// and how its cells compare. A column without a key is not filtered.
struct FilterColumn {
    QString key;
    QString caption;
    ValueType type = ValueType::Text;
};

// A column's key and type as a list declares them.
struct ColumnKey {
    QString key;
    ValueType type = ValueType::Text;
};

// The model's columns with the captions of its header, keyed and typed in the model's order.
QList<FilterColumn> headerColumns(const QAbstractItemModel& model, const QList<ColumnKey>& keys);

} // namespace rowfilter
