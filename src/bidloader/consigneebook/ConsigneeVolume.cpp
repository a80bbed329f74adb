#include "bidloader/consigneebook/ConsigneeVolume.h"

#include "workbook/CellText.h"

#include <cmath>

namespace consigneebook {

bool volumeRoundsToZero(double volume, int decimals)
{
    // nearbyint rounds as the floating-point environment does: to nearest, halves to even.
    return std::nearbyint(volume * std::pow(10.0, decimals)) == 0;
}

bool volumeAccepted(double volume, int decimals)
{
    return volume > 0 && !volumeRoundsToZero(volume, decimals);
}

double volumeFromText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    return workbook::plainNumbers()
        .textToFloat(QString(text).replace(QLatin1Char(','), QLatin1Char('.')))
        .value_or(0);
}

} // namespace consigneebook
