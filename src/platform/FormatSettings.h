#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace platform {

// The program-wide number and date conventions (the Russian settings made at start-up). Every
// conversion between numbers or dates and user-visible text goes through these, never through
// the C locale or QLocale defaults. Numbers on the wire use platform/WireNumbers.h instead.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char(' ');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    // The one global instance, as the start-up code configures it.
    static FormatSettings& global();
    // Restores the start-up values (decimal ",", thousands " ", "dd.MM.yyyy", "hh:mm:ss").
    static void installDefaults();

    // A number as text: the general form with up to 15 significant digits, trailing zeros
    // dropped, fixed notation from 0.00001 up to 15 integer digits, otherwise "1,5E20" / "1E-7".
    QString floatToText(double value) const;
    QString floatToText(long double value) const;

    // Text to a number: optional sign, digits with the decimal separator, optional exponent,
    // surrounding blanks allowed. Anything else (a foreign separator, thousands groups,
    // "inf", an overflow) gives nothing.
    std::optional<double> textToFloat(QStringView text) const;

    static QString intToText(qint64 value) { return QString::number(value); }
    // Decimal with optional sign, or hexadecimal after "$" or "0x"; surrounding blanks allowed.
    static std::optional<qint64> textToInt(QStringView text);

    // Number format: thousands groups and exactly `decimals` decimals, rounded half away from
    // zero on the 15-digit decimal form of the value (so 1.005 shows as 1,01 with 2 decimals).
    QString formatNumber(long double value, int decimals) const;
    // The same for a fixed-point amount with four decimals (the value is first rounded to
    // ten-thousandths); `decimals` is 0 to 4. Values beyond the fixed-point range fall back to
    // formatNumber.
    QString formatFixedPoint(long double value, int decimals) const;

    QString dateToText(const QDate& date) const; // "dd.MM.yyyy"
    QString dateTimeToText(const QDateTime& value) const; // "dd.MM.yyyy hh:mm:ss"
    // "d.M.yyyy" with one- or two-digit day and month; invalid date on failure.
    QDate textToDate(QStringView text) const;
    // A date as above, optionally followed by a blank and "h:mm" or "h:mm:ss"; invalid on failure.
    QDateTime textToDateTime(QStringView text) const;
    // The day a value holds: a date, a date-time or a text as textToDateTime reads it; invalid for
    // Null and for anything else.
    QDate valueToDate(const QVariant& value) const;

    // "A value as text": empty for Null, numbers as floatToText/intToText, Booleans as
    // "True"/"False", dates as dateToText, date-times as dateTimeToText without the time when it is
    // exactly midnight, strings unchanged.
    QString valueToText(const QVariant& value) const;
    // A value as a number: numeric types as they are, strings through textToFloat; nothing for
    // Null and for anything else.
    std::optional<double> valueToFloat(const QVariant& value) const;
};

// Blanks and control characters (up to U+0020) off both ends; a no-break space is kept.
QStringView trimBlanks(QStringView text);

} // namespace platform
