/*
 * Converts the variants of the exchange's lists into typed fields. The conversions build on each
 * other: requiredInt calls optionalInt, which calls optionalFloat, so blanks and malformed numbers
 * are handled in one place. An unusable value leaves through badValue as a DataSetError.
 */
#include "bidloader/consignees/CargoValues.h"

#include "dataset/DataSetError.h"
#include "platform/FormatSettings.h"

#include <cmath>
#include <limits>

namespace cargovalues {

namespace {

[[noreturn]] void badValue(const QVariant& value, QStringView field, const char* kind)
{
    throw dataset::DataSetError(QStringLiteral("'%1' is not a valid %2 value (consignee field %3)")
                                    .arg(platform::FormatSettings::global().valueToText(value),
                                        QLatin1String(kind), field.toString()));
}

} // namespace

QString text(const QVariant& value)
{
    return platform::FormatSettings::global().valueToText(value);
}

std::optional<double> optionalFloat(const QVariant& value, QStringView field)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Text of blanks alone counts as an empty cell; past this point, text that gives no number is
    // an error.
    if (value.typeId() == QMetaType::QString && platform::trimBlanks(value.toString()).isEmpty())
        return std::nullopt;
    const std::optional<double> number = platform::FormatSettings::global().valueToFloat(value);
    if (!number || !std::isfinite(*number))
        badValue(value, field, "number");
    return number;
}

std::optional<int> optionalInt(const QVariant& value, QStringView field)
{
    const std::optional<double> number = optionalFloat(value, field);
    if (!number)
        return std::nullopt;
    // A whole value such as 3.0 becomes 3, while 3.5 is refused. The range is tested before the
    // cast because converting a double outside int's range is undefined behaviour.
    if (*number != std::trunc(*number) || *number < std::numeric_limits<int>::min()
        || *number > std::numeric_limits<int>::max())
        badValue(value, field, "integer");
    return int(*number);
}

int requiredInt(const QVariant& value, QStringView field)
{
    const std::optional<int> number = optionalInt(value, field);
    // An empty cell, which optionalInt lets through, is an error here.
    if (!number)
        badValue(value, field, "integer");
    return *number;
}

} // namespace cargovalues
