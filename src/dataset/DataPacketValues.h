#pragma once

#include "dataset/DataType.h"
#include "dataset/Params.h"

#include <QString>
#include <QVariant>

#include <optional>

// The wire forms of the data packet, shared by its writer and reader.
namespace dataset::packet {

// "string", "i4", "r8", "boolean", "date", "dateTime", "cursor".
QString typeName(DataType type);
std::optional<DataType> typeFromName(QStringView name);

QString directionName(ParamDirection direction); // "in", "out"
std::optional<ParamDirection> directionFromName(QStringView name);

// A value of the type in its wire form: integers and floats in the C locale, booleans "TRUE" or
// "FALSE", dates "yyyyMMdd", dates and times "yyyyMMddThh:mm:sszzz". Nothing when the value is not
// of the type or, for dates, not in the years 1 to 9999.
std::optional<QString> valueText(const QVariant& value, DataType type);
// The value of a wire form; nothing when the text is not exactly of that form.
std::optional<QVariant> parseValue(QStringView text, DataType type);

// A name that can be an attribute of a row: a letter or "_" first, then letters, digits, "_", "-"
// or ".", at most maxPacketNameLength characters.
bool isAttributeName(QStringView name);

} // namespace dataset::packet
