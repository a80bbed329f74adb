/*
 * Converts an assigned value to the type of the field or parameter that takes it. convertValue
 * settles Null, strings and blank text first, then hands the value to one helper per target type.
 * The helpers report failure as an empty or invalid result, and convertValue turns that into a
 * single DataSetError through refuse. Reading and showing text depends on the global format
 * settings, so the same text can convert differently when they change.
 */
#include "dataset/DataType.h"

#include "dataset/DataSetError.h"
#include "platform/DelphiDateTime.h"
#include "platform/FormatSettings.h"

#include <cmath>
#include <limits>
#include <optional>

namespace dataset {
namespace {

// Bool is not counted as a number, so true is refused for an Integer or Float field.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Decided by the type held, not the value: a double of 2.0 is not whole here and takes the
// floating-point path in toInt32.
bool isWholeNumber(const QVariant& value)
{
    return isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

std::optional<int> toInt32(const QVariant& value)
{
    if (isWholeNumber(value)) {
        bool ok = false;
        const qlonglong whole = value.toLongLong(&ok);
        if (ok && whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()
            && !(value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(whole)))
            return int(whole);
        return std::nullopt;
    }
    if (isNumber(value)) {
        const double number = value.toDouble();
        // 2.0 becomes 2 and 2.5 is refused. NaN fails because it never equals itself, and
        // infinities fail the range test. The range must be tested before the cast, which is
        // undefined for a double outside int.
        if (std::trunc(number) == number && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max())
            return int(number);
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QString) {
        const auto whole = platform::FormatSettings::textToInt(value.toString());
        // The parsed number may be wider than int, so the range is checked before narrowing.
        if (whole && *whole >= std::numeric_limits<int>::min() && *whole <= std::numeric_limits<int>::max())
            return int(*whole);
    }
    return std::nullopt;
}

std::optional<double> toFloat(const QVariant& value)
{
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
        return platform::FormatSettings::global().textToFloat(value.toString());
    return std::nullopt;
}

// Text is matched only against the two words, so the number 1 gives true but the string "1" gives
// nothing.
std::optional<bool> toBoolean(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QStringView text = platform::trimBlanks(value.toString());
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

// Failure is an invalid QDateTime rather than an empty optional, so callers must test isValid
// before using the result.
QDateTime toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    // startOfDay gives the first moment that exists on that day, which matters where a clock
    // change skips midnight.
    case QMetaType::QDate: return value.toDate().startOfDay();
    case QMetaType::QString: return platform::FormatSettings::global().textToDateTime(value.toString());
    default: return isNumber(value) ? platform::fromDelphiDateTime(value.toDouble()) : QDateTime();
    }
}

bool isBlankText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && platform::trimBlanks(value.toString()).isEmpty();
}

// Being noreturn, it can stand as the last statement of convertValue, which returns a value on its
// other paths.
[[noreturn]] void refuse(const QVariant& value, DataType type, const QString& what)
{
    throw DataSetError(
        QStringLiteral("\"%1\" is not a valid %2 value for %3")
            .arg(platform::FormatSettings::global().valueToText(value), dataTypeName(type), what));
}

} // namespace

// These names are for messages only and differ from the wire names: an Integer is "integer" here
// but "i4" in a packet.
QString dataTypeName(DataType type)
{
    switch (type) {
    case DataType::String: return QStringLiteral("string");
    case DataType::Integer: return QStringLiteral("integer");
    case DataType::Float: return QStringLiteral("float");
    case DataType::Boolean: return QStringLiteral("boolean");
    case DataType::Date: return QStringLiteral("date");
    case DataType::DateTime: return QStringLiteral("date and time");
    case DataType::Cursor: return QStringLiteral("cursor");
    }
    return {};
}

QVariant convertValue(const QVariant& value, DataType type, const QString& what)
{
    // Invalid and null variants both come out as the invalid QVariant, so the rest of the code has
    // one form of Null to test.
    if (!value.isValid() || value.isNull())
        return {};
    // Strings are settled before the blank test below, so a String field keeps "  " as it is while
    // the other types turn it into Null.
    if (type == DataType::String)
        return value.typeId() == QMetaType::QString
            ? value
            : QVariant(platform::FormatSettings::global().valueToText(value));
    if (isBlankText(value))
        return {};
    switch (type) {
    case DataType::Integer:
        if (const auto whole = toInt32(value))
            return *whole;
        break;
    case DataType::Float:
        if (const auto number = toFloat(value))
            return *number;
        break;
    case DataType::Boolean:
        if (const auto flag = toBoolean(value))
            return *flag;
        break;
    case DataType::Date:
        // The value is read as a full moment first and then loses its clock part: day number 1.75
        // is 18:00 on 31.12.1899 and is stored as that date.
        if (const QDateTime moment = toDateTime(value); moment.isValid())
            return moment.date();
        break;
    case DataType::DateTime:
        if (const QDateTime moment = toDateTime(value); moment.isValid())
            return moment;
        break;
    case DataType::String:
    // String has already returned above. A Cursor gets here with any value that is neither Null
    // nor blank text, and is refused.
    case DataType::Cursor: break;
    }
    refuse(value, type, what);
}

} // namespace dataset
