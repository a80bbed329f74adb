#pragma once

#include "dataset/DataType.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace dataset {

// A field of a dataset: its name, type and, for strings, the declared width in characters (0 when
// none). The width describes the field; values are never cut to it.
struct FieldDef {
    QString name;
    DataType type = DataType::String;
    int size = 0;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// One record: a value per field, in field order; Null is an invalid QVariant.
using Record = QList<QVariant>;

} // namespace dataset
