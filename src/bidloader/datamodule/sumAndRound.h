#pragma once

#include <QString>
#include <QVariant>

// Rounding and number display shared by the bid-entry form, the views and the deposit window.
// Variants follow the dataset convention: an invalid
// or null QVariant is Null.

// Rounds to a multiple of 10^exponent, half away from zero with the bias 0.500000001.
double RoundToPowerOfTen(qint8 exponent, double value);

// RoundToPowerOfTen(-digits, value) computed with the floating-point rounding direction set to
// upward; the caller's direction is restored.
double RoundToDigits(qint8 digits, double value);

// Price step: base x percent / 100 rounded to `digits` decimals, and one unit of that precision
// (10^-digits) when it rounds to 0. Null (empty) when percent is Null. Throws std::invalid_argument
// when base or digits are not numbers.
QVariant PercentStep(const QVariant& base, const QVariant& percent, const QVariant& digits);

// Display text of a price or volume cell: thousands groups with the global thousands separator,
// "LOT_VALUE" with up to four decimals, other columns with exactly two.
QString ColumnDisplayText(const QVariant& value, const QString& columnName);

// Drops trailing "0" after the decimal comma, and the comma when nothing follows it.
QString StripTrailingZeros(const QString& text);

// Amount text: precision 2 pads to two decimals, any other precision cuts the decimals; then
// GroupThousands. A text with "-" and an empty text are returned unchanged.
QString FormatAmount(const QString& text, const QVariant& precision);

// Groups the integer part with U+00A0; a text already holding a blank or U+00A0 is only trimmed.
QString GroupThousands(const QString& text);
