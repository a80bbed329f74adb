#pragma once

#include <QChar>
#include <QString>

namespace platform {

// The program-wide number and date conventions (the Russian settings made at start-up). Every
// conversion between numbers or dates and user-visible text goes through these, never through
// the C locale or QLocale defaults.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char(' ');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");

    // The one global instance, as the start-up code configures it.
    static FormatSettings& global();
    // Restores the start-up values (decimal ",", thousands " ", "dd.MM.yyyy").
    static void installDefaults();
};

} // namespace platform
