/*
 * Turns typed values into the exact text a data packet carries and reads that text back. Both
 * directions are strict: writing accepts only a value already held in a fitting Qt type, and
 * reading accepts only the fixed wire form, so neither side guesses or converts loosely. Failure
 * is reported as an empty optional, leaving the caller to raise an error that names the field. The
 * name table and the date formats are shared by the two directions, so a change to one has to be
 * matched in the other.
 */
#include "dataset/DataPacketValues.h"

#include "dataset/DataPacket.h"
#include "platform/WireNumbers.h"

#include <QDateTime>

#include <array>
#include <limits>

namespace dataset::packet {
namespace {

struct TypeName {
    DataType type;
    const char16_t* name;
};

// One row serves both directions, since typeName and typeFromName scan the same table. A type
// without a row has an empty name and cannot be read back.
constexpr std::array<TypeName, 7> typeNames { {
    { DataType::String, u"string" },
    { DataType::Integer, u"i4" },
    { DataType::Float, u"r8" },
    { DataType::Boolean, u"boolean" },
    { DataType::Date, u"date" },
    { DataType::DateTime, u"dateTime" },
    { DataType::Cursor, u"cursor" },
} };

const QString dateFormat = QStringLiteral("yyyyMMdd");
// Milliseconds follow the seconds with no separator, so 09:05:07.042 ends in "07042". The shape
// below and the offsets in parseValue depend on this layout.
const QString dateTimeFormat = QStringLiteral("yyyyMMdd'T'hh:mm:sszzz");
// The wire form of a date and time, '9' standing for a digit.
constexpr QStringView dateTimeShape = u"99999999T99:99:99999";

// QChar::isDigit would also accept digits of other scripts, whose codes digitsAt cannot turn into
// numbers by subtracting '0'.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool hasShape(QStringView text, QStringView shape)
{
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '9' in the shape takes any ASCII digit; any other shape character, such as 'T' or ':',
        // must appear literally.
        if (shape[i] == u'9' ? !isAsciiDigit(text[i]) : text[i] != shape[i])
            return false;
    }
    return true;
}

// The number written by the digits at [from, from + count) of a text already checked to hold digits there.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

// QDate also accepts negative and five-digit years, which would not fit the four year digits of
// the wire form.
bool inCalendarRange(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// An optional minus and decimal digits, the wire form of an integer, within int; nothing for
// anything else (blanks, a plus sign, no digits).
std::optional<int> parseIntegerText(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    // Catches both an empty text and a lone minus, which the loop below would otherwise read as 0.
    if (text.size() == (negative ? 1 : 0))
        return std::nullopt;
    // Digits are gathered without their sign, so the limit is 2147483648: one more than the
    // largest int, to let the minimum through.
    constexpr qint64 largest = qint64(std::numeric_limits<int>::max()) + 1; // the magnitude of the minimum
    qint64 magnitude = 0;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // Testing after each digit keeps the sum far below the qint64 limit, however long the text
        // is.
        if (magnitude > largest)
            return std::nullopt;
    }
    // "-2147483648" passes, while "2147483648" without the minus is one too large.
    if (!negative && magnitude == largest)
        return std::nullopt;
    return int(negative ? -magnitude : magnitude);
}

// Writes whole numbers that fit an int. Other types give nothing, including bool, double and
// unsigned 64-bit values, whatever number they hold.
std::optional<QString> integerText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: return QString::number(value.toInt());
    case QMetaType::LongLong:
    case QMetaType::UInt: {
        const qlonglong whole = value.toLongLong();
        // Both types can exceed int: an unsigned 3000000000 is refused here rather than wrapped to
        // a negative number.
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return std::nullopt;
        return QString::number(whole);
    }
    default: return std::nullopt;
    }
}

} // namespace

QString typeName(DataType type)
{
    for (const TypeName& entry : typeNames) {
        if (entry.type == type)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

// The comparison is case-sensitive, so "datetime" is not recognised as "dateTime".
std::optional<DataType> typeFromName(QStringView name)
{
    for (const TypeName& entry : typeNames) {
        if (name == QStringView(entry.name))
            return entry.type;
    }
    return std::nullopt;
}

QString directionName(ParamDirection direction)
{
    return direction == ParamDirection::Input ? QStringLiteral("in") : QStringLiteral("out");
}

std::optional<ParamDirection> directionFromName(QStringView name)
{
    if (name == u"in")
        return ParamDirection::Input;
    if (name == u"out")
        return ParamDirection::Output;
    return std::nullopt;
}

// Checks the type held by the variant instead of converting: a number offered as a String, or a
// QDate offered as a DateTime, gives nothing. An invalid variant gives nothing for any type, so
// callers handle Null first.
std::optional<QString> valueText(const QVariant& value, DataType type)
{
    const int id = value.typeId();
    switch (type) {
    case DataType::String:
        if (id == QMetaType::QString)
            return value.toString();
        break;
    case DataType::Integer: return integerText(value);
    case DataType::Float:
        // integerText serves only as a test here: a whole number within int range may stand for a
        // Float, but a larger 64-bit one may not.
        if (id == QMetaType::Double || id == QMetaType::Float || integerText(value))
            return platform::wireDouble(value.toDouble());
        break;
    case DataType::Boolean:
        if (id == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case DataType::Date:
        if (id == QMetaType::QDate && inCalendarRange(value.toDate()))
            return value.toDate().toString(dateFormat);
        break;
    case DataType::DateTime:
        if (id == QMetaType::QDateTime && value.toDateTime().isValid()
            && inCalendarRange(value.toDateTime().date()))
            return value.toDateTime().toString(dateTimeFormat);
        break;
    case DataType::Cursor: break;
    }
    return std::nullopt;
}

std::optional<QVariant> parseValue(QStringView text, DataType type)
{
    switch (type) {
    case DataType::String: // an empty text is an empty string, never a null one
        return QVariant(text.isEmpty() ? QStringLiteral("") : text.toString());
    case DataType::Integer: {
        const auto whole = parseIntegerText(text);
        return whole ? std::optional<QVariant>(*whole) : std::nullopt;
    }
    case DataType::Float: {
        // Blanks at either end are refused before the number is parsed, so " 1.5" gives nothing
        // whatever the number parser would accept.
        if (text.trimmed().size() != text.size())
            return std::nullopt;
        const auto number = platform::parseWireDouble(text);
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }
    case DataType::Boolean:
        if (text == u"TRUE")
            return QVariant(true);
        if (text == u"FALSE")
            return QVariant(false);
        return std::nullopt;
    case DataType::Date: {
        // The shape check comes first because digitsAt tests neither the length nor the characters
        // it reads.
        if (!hasShape(text, u"99999999"))
            return std::nullopt;
        const QDate date(digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2));
        // The shape admits impossible days: "20230230" has eight digits but makes an invalid QDate
        // and gives nothing.
        return inCalendarRange(date) ? std::optional<QVariant>(date) : std::nullopt;
    }
    case DataType::DateTime: {
        if (!hasShape(text, dateTimeShape))
            return std::nullopt;
        const QDate date(digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2));
        // In "20240315T09:05:07042" the offsets 9, 12, 15 and 17 pick out 09, 05, 07 and 042.
        const QTime time(
            digitsAt(text, 9, 2), digitsAt(text, 12, 2), digitsAt(text, 15, 2), digitsAt(text, 17, 3));
        if (!inCalendarRange(date) || !time.isValid())
            return std::nullopt;
        return QVariant(QDateTime(date, time));
    }
    case DataType::Cursor: return std::nullopt;
    }
    return std::nullopt;
}

bool isAttributeName(QStringView name)
{
    // The length counts UTF-16 units. The empty test must precede front(), which needs at least
    // one character.
    if (name.isEmpty() || name.size() > maxPacketNameLength)
        return false;
    if (!name.front().isLetter() && name.front() != u'_')
        return false;
    for (QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

} // namespace dataset::packet
