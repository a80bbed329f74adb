/*
 * Turns text into typed values and back, and orders the results. There are two forms: the shown
 * one, lenient in reading and with a decimal comma, and the stored one, which does not depend on
 * the user's locale. Both reading paths end in the same number and date helpers, which return
 * nothing for text they cannot read. compareValues relies on the types these functions produce.
 */
#include "bidloader/rowfilter/FilterValues.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace rowfilter {
namespace {

const QString kShownDate = QStringLiteral("dd.MM.yyyy");

// Infinity and NaN are refused although they can parse as doubles: NaN is neither less nor greater
// than a number, so compareValues would call it equal to all of them.
std::optional<QVariant> number(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QVariant(value);
}

std::optional<QVariant> date(const QString& text, const QString& format)
{
    const QDate value = QDate::fromString(text, format);
    if (!value.isValid())
        return std::nullopt;
    return QVariant(value);
}

} // namespace

std::optional<QVariant> parseShownValue(ValueType type, const QString& text)
{
    switch (type) {
    case ValueType::Text: return QVariant(text);
    case ValueType::Number: {
        QString plain;
        // Drops plain and no-break spaces and turns the comma into a point for the C locale: "1
        // 234,50" becomes "1234.50" and reads as 1234.5.
        for (const QChar c : text) {
            if (c == u' ' || c == QChar(0x00A0))
                continue;
            plain.append(c == u',' ? u'.' : c);
        }
        return number(plain);
    }
    // Only the part before the first space is read, so "05.03.2024 10:15" gives 5 March 2024.
    case ValueType::Date: return date(text.trimmed().section(u' ', 0, 0), kShownDate);
    }
    return std::nullopt;
}

QString shownValue(const QVariant& value)
{
    // Fifteen digits hide binary rounding, so 0.1 shows as "0,1".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(kShownDate);
    return value.toString();
}

QString storedValue(const QVariant& value)
{
    // Seventeen digits are enough for a double to be read back exactly, which the fifteen of the
    // shown form do not ensure.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

std::optional<QVariant> parseStoredValue(ValueType type, const QString& text)
{
    switch (type) {
    case ValueType::Text: return QVariant(text);
    case ValueType::Number: return number(text);
    case ValueType::Date: return date(text, QStringLiteral("yyyy-MM-dd"));
    }
    return std::nullopt;
}

// Only the sign of the result has meaning, as the text comparison may return other numbers than -1
// and 1. Values of differing types are compared as text.
int compareValues(const QVariant& left, const QVariant& right)
{
    if (left.typeId() == QMetaType::Double && right.typeId() == QMetaType::Double) {
        const double l = left.toDouble();
        const double r = right.toDouble();
        return l < r ? -1 : (r < l ? 1 : 0);
    }
    if (left.typeId() == QMetaType::QDate && right.typeId() == QMetaType::QDate) {
        const QDate l = left.toDate();
        const QDate r = right.toDate();
        return l < r ? -1 : (r < l ? 1 : 0);
    }
    return QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
}

} // namespace rowfilter
