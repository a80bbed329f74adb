#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// Numbers as the exchange's services write them (xsd:int, xsd:long, xsd:double): always "." and
// never the user's format settings.

// Shortest text that reads back as the same double ("0.1", "1e+20"); "NaN", "INF", "-INF".
QString wireDouble(double value);
// xsd:double: surrounding white space allowed, "." as decimal point, optional exponent, "NaN",
// "INF", "-INF"; nothing for anything else.
std::optional<double> parseWireDouble(QStringView text);
// xsd:int / xsd:long: optional sign and decimal digits, surrounding white space allowed.
std::optional<qint64> parseWireInteger(QStringView text);

} // namespace platform
