#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace rowfilter {

// How a column's cells compare: as text (without regard to case), as numbers or as dates.
enum class ValueType { Text, Number, Date };

// A value as a person types it or a cell shows it: any text; a number with "," or "." and blanks
// between thousands; a date as "дд.мм.гггг" (what follows the date is ignored). Nothing when the
// type cannot hold it. The result is a QString, a double or a QDate.
std::optional<QVariant> parseShownValue(ValueType type, const QString& text);

// A value as the windows show it: numbers with a decimal comma, dates as "дд.мм.гггг".
QString shownValue(const QVariant& value);

// A value as the filter file keeps it, whatever the settings: numbers with a decimal point, dates
// as "гггг-мм-дд"; and back, strictly.
QString storedValue(const QVariant& value);
std::optional<QVariant> parseStoredValue(ValueType type, const QString& text);

// Orders two values of one type; text without regard to case.
int compareValues(const QVariant& left, const QVariant& right);

} // namespace rowfilter
