#pragma once

#include <QString>
#include <QVariant>

namespace dataset {

// The types of dataset fields and provider parameters. A value is held as the Qt type beside it;
// Null is an invalid QVariant. A cursor is the output parameter through which a provider returns its
// rows: it never carries a value of its own.
enum class DataType {
    String, // QString
    Integer, // int (32 bits)
    Float, // double
    Boolean, // bool
    Date, // QDate
    DateTime, // QDateTime (the calendar fields, no time zone shift)
    Cursor, // always Null
};

// The name of a type in messages ("string", "integer"…).
QString dataTypeName(DataType type);

// Converts a value to the type, the way a field or parameter takes an assigned value:
// - Null stays Null; so does an empty or blank-only string for every type but String;
// - numbers and dates are read from text with the program's format settings (decimal ",",
//   "dd.MM.yyyy"), an Integer also from a whole Float, a Float from an Integer;
// - a Date or DateTime from a date, a date and time, or a day number (days since 30.12.1899); a Date
//   keeps only the whole day;
// - a String from any value through its text form ("A value as text");
// - a Boolean from a number (0 is false) or "True"/"False" in any case.
// Anything else raises DataSetError naming the value and the type; `what` names the field or
// parameter in that message.
QVariant convertValue(const QVariant& value, DataType type, const QString& what);

} // namespace dataset
