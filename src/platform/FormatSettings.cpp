/*
 * Turns numbers, dates and variants into text and back, using the separators and formats of a
 * FormatSettings object. Numbers are mostly written from a decimal form: significantDigits() cuts
 * the value to 15 digits, then floatText() lays them out as short as they go, or formatDigits()
 * rounds them to a fixed count of decimals with thousands groups. Reading is strict: the parsers
 * trim blanks at the ends and refuse the text unless the rest fits, giving nullopt or an invalid
 * date. The valueTo methods choose among these by the type a QVariant holds.
 */
#include "platform/FormatSettings.h"

#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

// A double keeps any decimal number of up to 15 significant digits, so cutting at 15 hides binary
// noise: 0.1 + 0.2 comes out as 0.3.
constexpr int SignificantDigits = 15;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A finite non-zero value as its leading significant decimal digits: value = 0.d1d2... x 10^pointPos
// would be off by one, so pointPos is the count of digits before the decimal point (may be <= 0).
struct Digits {
    bool negative = false;
    std::string digits; // no leading zeros unless the value is zero ("0")
    int pointPos = 1;
};

// A double goes as itself: its digits are those of the same value as a long double, and the double's
// conversion is many times faster.
template<typename Float> Digits significantDigits(Float value)
{
    Digits d;
    d.negative = std::signbit(value);
    if (value == 0) {
        d.digits = "0";
        return d;
    }
    char buffer[64];
    // One digit stands before the point, hence the precision of one less. 1234.5 gives
    // 1.23450000000000e+03, so digits is "123450000000000" and pointPos is 3 + 1 = 4.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
        std::chars_format::scientific, SignificantDigits - 1);
    const std::string text(buffer, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    }
    d.pointPos = std::stoi(text.substr(e + 1)) + 1;
    return d;
}

void stripTrailingZeros(std::string& digits)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// Adds one unit in the last place of a decimal digit string.
void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Every digit was 9, or there were none: "999" becomes "1000" and an empty string becomes "1".
    digits.insert(digits.begin(), '1');
}

QString groupDigits(const std::string& integerDigits, QChar separator)
{
    QString out;
    const auto n = static_cast<int>(integerDigits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in where the count of digits left is a multiple of three: 1234567 is
        // split before the 2 and before the 5.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QLatin1Char(integerDigits[static_cast<size_t>(i)]);
    }
    return out;
}

QString specialText(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// floatToText, for a double or a long double.
template<typename Float> QString floatText(Float value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (value == 0)
        return QStringLiteral("0");
    // A whole number of up to 15 digits is shown as its integer, which is far quicker to write.
    if (std::fabs(value) < Float(1e15) && value == std::trunc(value))
        return QString::number(qint64(value));
    Digits d = significantDigits(value);
    stripTrailingZeros(d.digits);
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    const auto n = static_cast<int>(d.digits.size());

    // 0.00001 has pointPos -4 and is still written out, 0.000001 has -5 and becomes 1E-6; on the
    // large side 10^15 has pointPos 16 and becomes 1E15.
    if (d.pointPos > SignificantDigits || d.pointPos < -4) {
        QString out = sign + QLatin1Char(d.digits[0]);
        if (n > 1)
            out += decimalSeparator + QString::fromLatin1(d.digits.substr(1));
        return out + QLatin1Char('E') + QString::number(d.pointPos - 1);
    }
    if (d.pointPos <= 0)
        return sign + QLatin1Char('0') + decimalSeparator + QString(-d.pointPos, QLatin1Char('0'))
            + QString::fromLatin1(d.digits);
    // A fraction can be rounded away by the 15 digits: 99999999999999.99 leaves the digit 1 with
    // pointPos 15, which is padded with 14 zeros.
    if (n <= d.pointPos)
        return sign + QString::fromLatin1(d.digits) + QString(d.pointPos - n, QLatin1Char('0'));
    return sign + QString::fromLatin1(d.digits.substr(0, static_cast<size_t>(d.pointPos))) + decimalSeparator
        + QString::fromLatin1(d.digits.substr(static_cast<size_t>(d.pointPos)));
}

// Floats carry their own shortest decimal form; taken through it, 0.01f stays 0.01 instead of
// becoming 0.00999999977648258.
double floatAsDouble(float value)
{
    char buffer[32];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
    double out = value;
    std::from_chars(buffer, res.ptr, out);
    return out;
}

std::optional<int> fixedDigits(QStringView text, int minDigits, int maxDigits)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QStringView trimBlanks(QStringView text)
{
    // Takes off control characters such as tabs and line ends as well, but not a no-break space.
    // The result is a view into the caller's text.
    while (!text.isEmpty() && text.front().unicode() <= 0x20)
        text = text.mid(1);
    while (!text.isEmpty() && text.back().unicode() <= 0x20)
        text.chop(1);
    return text;
}

FormatSettings& FormatSettings::global()
{
    static FormatSettings settings;
    return settings;
}

void FormatSettings::installDefaults()
{
    // Assigned in place, so references from global() stay valid and see the defaults.
    global() = FormatSettings {};
}

QString FormatSettings::floatToText(double value) const
{
    return floatText(value, decimalSeparator);
}

QString FormatSettings::floatToText(long double value) const
{
    return floatText(value, decimalSeparator);
}

std::optional<double> FormatSettings::textToFloat(QStringView text) const
{
    text = trimBlanks(text);
    // from_chars knows only the point and takes no leading plus, so the text is rebuilt in ASCII
    // with decimalSeparator turned into a point.
    std::string ascii;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            ascii.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits)
        ascii.push_back(static_cast<char>(text[i].unicode()));
    if (i < text.size() && text[i] == decimalSeparator) {
        ascii.push_back('.');
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits)
            ascii.push_back(static_cast<char>(text[i].unicode()));
    }
    // Digits on one side of the separator are enough, so "5." and ".5" pass with a point as
    // decimalSeparator, while a lone separator does not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ascii.push_back(static_cast<char>(text[i++].unicode()));
        int exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits)
            ascii.push_back(static_cast<char>(text[i].unicode()));
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Whatever is left over, a thousands separator included, makes the text no number.
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A number outside the range of a double, such as 1e999, is refused too instead of becoming
    // infinity.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::optional<qint64> FormatSettings::textToInt(QStringView text)
{
    text = trimBlanks(text);
    bool negative = false;
    // The sign comes before the base prefix: "-$10" is -16.
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number so that the smallest qint64 fits.
    qint64 value = 0;
    for (QChar c : text) {
        int digit = -1;
        if (isDigit(c))
            digit = c.unicode() - '0';
        else if (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            digit = c.toLower().unicode() - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        // Keeps value * base - digit from passing the smallest qint64. For 9223372036854775808 the
        // last step compares -922337203685477580 with an equal limit and goes on; with a final 9
        // the limit is -922337203685477579 and the text is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        // 2^63 fits a qint64 only as a negative number.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

namespace {

// Formats |digits| (with pointPos digits before the decimal point) rounded half away from zero to
// `decimals` decimals, with thousands groups.
QString formatDigits(const Digits& d, int decimals, QChar decimalSeparator, QChar thousandSeparator)
{
    decimals = std::max(decimals, 0);
    const auto n = static_cast<int>(d.digits.size());
    // keep counts the digits that survive. 1234.565 with 2 decimals: pointPos 4 + 2 = 6 keeps
    // 123456, the next digit is 5, so it becomes 123457 and is written as 1234.57 with its
    // separators.
    const int keep = d.pointPos + decimals;
    std::string scaled; // round(|value| x 10^decimals)
    if (keep >= n) {
        scaled = d.digits + std::string(static_cast<size_t>(keep - n), '0');
    } else if (keep >= 0) {
        // With keep 0 there is nothing to copy but a carry is still possible: 0.005 with 2
        // decimals gives an empty string that incrementDigits() turns into 1, that is 0.01. A
        // negative keep leaves the value zero.
        scaled = d.digits.substr(0, static_cast<size_t>(keep));
        if (d.digits[static_cast<size_t>(keep)] >= '5')
            incrementDigits(scaled);
    }
    const auto firstNonZero = scaled.find_first_not_of('0');
    const bool zero = firstNonZero == std::string::npos;
    scaled = zero ? std::string() : scaled.substr(firstNonZero);
    // Padded so that one integer digit stands before the decimals: "1" with 2 decimals becomes
    // "001".
    if (scaled.size() <= static_cast<size_t>(decimals))
        scaled.insert(0, static_cast<size_t>(decimals) + 1 - scaled.size(), '0');
    const size_t integerCount = scaled.size() - static_cast<size_t>(decimals);

    // A value that rounds to zero loses its minus: -0.001 with 2 decimals is 0.00.
    QString out = (d.negative && !zero) ? QStringLiteral("-") : QString();
    out += groupDigits(scaled.substr(0, integerCount), thousandSeparator);
    if (decimals > 0)
        out += decimalSeparator + QString::fromLatin1(scaled.substr(integerCount));
    return out;
}

} // namespace

QString FormatSettings::formatNumber(long double value, int decimals) const
{
    if (!std::isfinite(value))
        return specialText(value);
    return formatDigits(significantDigits(value), decimals, decimalSeparator, thousandSeparator);
}

QString FormatSettings::formatFixedPoint(long double value, int decimals) const
{
    constexpr long double Scale = 10000.0L;
    const long double scaled = value * Scale;
    // llrint needs a result within a long long, about 9.22e18, so larger values and non-finite
    // ones go to formatNumber().
    if (!std::isfinite(value) || std::fabs(scaled) >= 9.2e18L)
        return formatNumber(value, decimals);
    // The value is first rounded to four decimals and then to the count asked for, which may
    // differ from formatNumber(): 1.00496 becomes 10050 units and with 2 decimals 1.01, not 1.00.
    const long long units = std::llrint(scaled);
    Digits d;
    d.negative = units < 0;
    d.digits = std::to_string(
        units < 0 ? -static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units));
    d.pointPos = static_cast<int>(d.digits.size()) - 4;
    // At most four decimals are shown, since the units hold no more.
    return formatDigits(d, std::min(decimals, 4), decimalSeparator, thousandSeparator);
}

QString FormatSettings::dateToText(const QDate& date) const
{
    return date.toString(shortDateFormat);
}

QString FormatSettings::dateTimeToText(const QDateTime& value) const
{
    return value.date().toString(shortDateFormat) + QLatin1Char(' ') + value.time().toString(longTimeFormat);
}

QDate FormatSettings::textToDate(QStringView text) const
{
    // Day, month and year with dots are expected here whatever shortDateFormat says.
    const auto parts = trimBlanks(text).split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    const auto day = fixedDigits(parts[0], 1, 2);
    const auto month = fixedDigits(parts[1], 1, 2);
    const auto year = fixedDigits(parts[2], 4, 4);
    if (!day || !month || !year)
        return {};
    return QDate(*year, *month, *day); // invalid for a day that does not exist
}

QDateTime FormatSettings::textToDateTime(QStringView text) const
{
    text = trimBlanks(text);
    const auto blank = text.indexOf(QLatin1Char(' '));
    const QDate date = textToDate(blank < 0 ? text : text.left(blank));
    if (!date.isValid())
        return {};
    // A date alone stands for midnight, which valueToText() in turn shows as a date alone.
    if (blank < 0)
        return QDateTime(date, QTime(0, 0));
    const auto parts = trimBlanks(text.mid(blank)).split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    // Minutes and seconds need two digits, the hour may have one, and without seconds 0 is taken:
    // "7:05" is 07:05:00.
    const auto hour = fixedDigits(parts[0], 1, 2);
    const auto minute = fixedDigits(parts[1], 2, 2);
    const auto second = parts.size() == 3 ? fixedDigits(parts[2], 2, 2) : std::optional<int>(0);
    if (!hour || !minute || !second)
        return {};
    const QTime time(*hour, *minute, *second);
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

QDate FormatSettings::valueToDate(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    // A time after the date is allowed but has to be valid, or the date is dropped with it.
    case QMetaType::QString: return textToDateTime(value.toString()).date();
    default: return {};
    }
}

QString FormatSettings::valueToText(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // The usual types are read as they are held (value<T>() of the variant's own type is a plain
    // copy, where the to...() conversions go through the meta-type system).
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return floatToText(value.value<double>());
    case QMetaType::Float: return floatToText(floatAsDouble(value.toFloat()));
    case QMetaType::Int: return intToText(value.value<int>());
    case QMetaType::QString: return value.value<QString>();
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::LongLong: return intToText(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    case QMetaType::QDate: return dateToText(value.toDate());
    case QMetaType::QTime: return value.toTime().toString(longTimeFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dateToText(dt.date()) : dateTimeToText(dt);
    }
    default: return value.toString();
    }
}

std::optional<double> FormatSettings::valueToFloat(const QVariant& value) const
{
    // Null gives nullopt rather than 0, as do types without a case below, such as bool and dates.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong: return value.toDouble();
    case QMetaType::Float: return floatAsDouble(value.toFloat());
    case QMetaType::QString: return textToFloat(value.toString());
    default: return std::nullopt;
    }
}

} // namespace platform
