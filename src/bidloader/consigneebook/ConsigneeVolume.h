#pragma once

#include <QString>

namespace consigneebook {

// Whether a volume is 0 once rounded to `decimals` places, halves to even: the volume the form's
// save refuses as not filled. The import refuses the same volumes, so what it adds can be saved.
bool volumeRoundsToZero(double volume, int decimals);

// Whether the form's save and the import take the volume: above 0 and not rounding to 0.
bool volumeAccepted(double volume, int decimals);

// The volume of a workbook cell: "," read as ".", surrounding blanks allowed; 0 when the text is
// empty or no number.
double volumeFromText(const QString& text);

} // namespace consigneebook
