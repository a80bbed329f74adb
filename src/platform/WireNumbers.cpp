/*
 * Converts numbers to and from the text used on the wire, whatever the user's locale. Both parsers
 * trim the text, insist on printable ASCII and check the form before std::from_chars sees it. Text
 * that does not fit gives an empty optional, not an exception.
 */
#include "platform/WireNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text as ASCII without surrounding XML white space; nothing when it holds other characters.
std::optional<std::string> asciiTrimmed(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    std::string out(static_cast<size_t>(trimmed.size()), '\0');
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        // Tested before the narrowing cast, which could turn another character into a digit. A
        // space inside the text is refused too, so "1 000" is no number.
        if (c > 0x7E || c <= 0x20)
            return std::nullopt;
        out[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return out;
}

// Sign, digits with an optional ".", an optional exponent: the decimal form from_chars accepts
// without its "inf"/"nan"/hex spellings.
bool isDecimalNumber(const std::string& s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isAsciiDigit(s[i]); ++i)
            ++digits;
    // Digits on both sides of the point are counted together: "5." and ".5" pass, "." and "-" do
    // not.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        int exponentDigits = 0;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == s.size();
}

} // namespace

QString wireDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, res.ptr - buffer);
}

std::optional<double> parseWireDouble(QStringView text)
{
    const auto ascii = asciiTrimmed(text);
    if (!ascii)
        return std::nullopt;
    if (*ascii == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (*ascii == "INF" || *ascii == "+INF")
        return std::numeric_limits<double>::infinity();
    if (*ascii == "-INF")
        return -std::numeric_limits<double>::infinity();
    if (!isDecimalNumber(*ascii))
        return std::nullopt;
    // from_chars refuses a leading "+", so "+1.5" is read from the "1". front() is valid because
    // isDecimalNumber() has turned empty text away.
    const char* begin = ascii->data() + (ascii->front() == '+' ? 1 : 0);
    const char* end = ascii->data() + ascii->size();
    double value = 0;
    const auto res = std::from_chars(begin, end, value);
    // A value outside the range of double, such as "1e999", is refused and does not become
    // infinity.
    if (res.ec != std::errc() || res.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseWireInteger(QStringView text)
{
    const auto ascii = asciiTrimmed(text);
    if (!ascii || ascii->empty())
        return std::nullopt;
    const char* begin = ascii->data() + (ascii->front() == '+' ? 1 : 0);
    const char* end = ascii->data() + ascii->size();
    if (begin == end || !(isAsciiDigit(*begin) || (*begin == '-' && begin + 1 != end)))
        return std::nullopt;
    qint64 value = 0;
    const auto res = std::from_chars(begin, end, value);
    // Refuses 9223372036854775808, one above the largest qint64, and "12.5", where reading stops
    // at the point before the end.
    if (res.ec != std::errc() || res.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace platform
