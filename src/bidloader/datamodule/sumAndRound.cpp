/*
 * Rounds prices to decimal places, derives price steps from percentages and turns numbers into
 * display text. The rounding functions share one extended-precision routine; RoundToDigits runs it
 * with the processor rounding upward, and PercentStep builds on that. The display functions work
 * on text: ColumnDisplayText formats through the global settings, while FormatAmount fixes the
 * decimals first and then passes the text to GroupThousands. Apart from the rounding direction,
 * which is put back on leaving, nothing is kept between calls.
 */
#include "bidloader/datamodule/sumAndRound.h"

#include "platform/FormatSettings.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using platform::FormatSettings;

constexpr QChar NoBreakSpace(0x00A0);
constexpr QChar Comma(u',');

// Half away from zero, nudged so that a half which binary floating point holds a hair low (2.675,
// 1.005) still rounds away.
constexpr long double Bias = 0.500000001L;

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// 10^exponent in extended precision. Every intermediate is volatile: the compiler assumes the
// default rounding direction, and without these it may fold or move the arithmetic out of the
// upward-rounding window of RoundToDigits.
long double powerOfTen(int exponent)
{
    volatile long double f = 1.0L;
    for (int i = 0; i < std::abs(exponent); ++i)
        f = f * 10.0L;
    // A negative exponent is built as a positive power and inverted once: -2 gives 100, then
    // 1/100. That costs one inexact division instead of one per digit.
    if (exponent < 0)
        f = 1.0L / f;
    return f;
}

// For 2.675 and exponent -2, scaled is about 267.5 (a hair under), the bias lifts it just past
// 268, trunc gives 268 and the result is 2.68. Subtracting the bias for negative values mirrors
// this, so -2.675 gives -2.68. The exponent is an int because RoundToDigits can need 128, which a
// qint8 cannot hold.
double roundToPowerOfTen(int exponent, double value)
{
    volatile long double f = powerOfTen(exponent);
    volatile long double v = value;
    volatile long double scaled = v / f;
    volatile long double biased = value < 0 ? scaled - Bias : scaled + Bias;
    volatile long double whole = std::trunc(biased);
    volatile double result = static_cast<double>(whole * f);
    return result;
}

// Restores the caller's floating-point rounding direction on every path.
class RoundingDirection {
public:
    // The old direction is saved before the new one is set; the initialiser must stay ahead of the
    // fesetround call.
    explicit RoundingDirection(int direction)
        : m_saved(std::fegetround())
    {
        std::fesetround(direction);
    }
    ~RoundingDirection() { std::fesetround(m_saved); }
    // A copy would restore the direction a second time, possibly after other code had changed it.
    RoundingDirection(const RoundingDirection&) = delete;
    RoundingDirection& operator=(const RoundingDirection&) = delete;

private:
    int m_saved;
};

double numberArgument(const QVariant& value, const char* what)
{
    const auto number = FormatSettings::global().valueToFloat(value);
    if (!number)
        throw std::invalid_argument(std::string("price step: the ") + what + " \""
            + FormatSettings::global().valueToText(value).toStdString() + "\" is not a number");
    return *number;
}

qint8 digitsArgument(const QVariant& value)
{
    const double number = numberArgument(value, "precision");
    // NaN fails the first test because it differs from itself, and infinity fails the range test,
    // so the cast below only sees whole numbers that fit a qint8.
    if (number != std::trunc(number) || number < -128 || number > 127)
        throw std::invalid_argument(
            "price step: the precision " + std::to_string(number) + " is not a whole number of decimals");
    return static_cast<qint8>(number);
}

// The double nearest to 10^-digits (0.01 for two digits), read from its decimal form so that no
// single-precision or repeated-division error creeps in.
double smallestStep(qint8 digits)
{
    // Two digits give "1e-2" and so 0.01; -1 gives "1e1" and so 10. from_chars ignores the locale,
    // and every qint8 exponent lies within the range of a double.
    const std::string text = "1e" + std::to_string(-static_cast<int>(digits));
    double step = 0;
    std::from_chars(text.data(), text.data() + text.size(), step);
    return step;
}

} // namespace

double RoundToPowerOfTen(qint8 exponent, double value)
{
    return roundToPowerOfTen(exponent, value);
}

double RoundToDigits(qint8 digits, double value)
{
    // Must be a named object: it holds the direction until the return value has been computed,
    // whereas an unnamed temporary would restore it at once.
    RoundingDirection upward(FE_UPWARD);
    return roundToPowerOfTen(-static_cast<int>(digits), value);
}

QVariant PercentStep(const QVariant& base, const QVariant& percent, const QVariant& digits)
{
    // Tested before the other arguments are read, so a Null percentage gives Null even when base
    // or digits are unusable.
    if (isNull(percent))
        return {};
    const double share = numberArgument(base, "base") * numberArgument(percent, "percentage") / 100.0;
    const qint8 precision = digitsArgument(digits);
    const double step = RoundToDigits(precision, share);
    // With base 1, percentage 0.1 and two digits the share is 0.001, which rounds to 0, so the
    // step becomes 0.01. A base of 250 gives 0.25 and is kept.
    return step == 0 ? smallestStep(precision) : step;
}

QString ColumnDisplayText(const QVariant& value, const QString& columnName)
{
    const FormatSettings& format = FormatSettings::global();
    const QString text = format.valueToText(value);
    if (text.isEmpty())
        return {};
    const auto number = format.valueToFloat(value);
    if (!number)
        return text; // not a number: shown as it came rather than failing the paint
    const bool lotValue = columnName.compare(QLatin1String("LOT_VALUE"), Qt::CaseInsensitive) == 0;

    QString display;
    // The text, not the number, decides whether there are decimals. With a comma as separator,
    // "12" is formatted without any and gets ",00" below, or stays "12" for LOT_VALUE; "12,5"
    // becomes "12,50", or "12,5000" cut back to "12,5" for LOT_VALUE.
    if (!text.contains(format.decimalSeparator))
        display = format.formatFixedPoint(*number, 0);
    else if (lotValue)
        display = StripTrailingZeros(format.formatFixedPoint(*number, 4));
    else
        display = format.formatFixedPoint(*number, 2);

    if (!display.contains(format.decimalSeparator) && !display.isEmpty() && !lotValue)
        display += format.decimalSeparator + QLatin1String("00");
    return display;
}

QString StripTrailingZeros(const QString& text)
{
    // Without this test the loop below would turn "100" into "1". With a comma present it stops
    // there at the latest, so "100,00" becomes "100".
    if (!text.contains(Comma))
        return text; // a whole number has no trailing zeros to drop
    QString out = text;
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(Comma))
        out.chop(1);
    return out;
}

QString FormatAmount(const QString& text, const QVariant& precision)
{
    if (text.contains(QLatin1Char('-')) || text.isEmpty())
        return text;
    QString amount = text;
    const auto comma = amount.indexOf(Comma);
    const auto precisionNumber = FormatSettings::global().valueToFloat(precision);
    // "1234" becomes "1234,00" and "1234,5" becomes "1234,50"; longer fractions are left alone. A
    // precision that is not a number takes the other branch, which cuts without rounding:
    // "1234,99" ends as "1234".
    if (precisionNumber && *precisionNumber == 2) {
        if (comma < 0)
            amount += QLatin1String(",00");
        else if (amount.size() - comma - 1 == 1)
            amount += QLatin1Char('0');
    } else if (comma >= 0) {
        amount.truncate(comma);
    }
    return GroupThousands(amount);
}

QString GroupThousands(const QString& text)
{
    if (text.contains(NoBreakSpace) || text.contains(QLatin1Char(' ')))
        return platform::trimBlanks(text).toString();
    if (text.isEmpty())
        return text;
    auto separator = text.indexOf(Comma);
    if (separator < 0)
        separator = text.indexOf(QLatin1Char('.'));
    const QString integerPart = separator < 0 ? text : text.left(separator);
    const QString fraction = separator < 0 ? QString() : text.mid(separator);

    QString grouped;
    const auto n = integerPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in wherever a multiple of three digits remains: "1234567" gets one
        // before the 2 and one before the 5. The i > 0 test keeps "123" from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += NoBreakSpace;
        grouped += integerPart[i];
    }
    return platform::trimBlanks(grouped + fraction).toString();
}
