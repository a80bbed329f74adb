#pragma once

#include <QString>

namespace platform {

// A tooltip reads any text that looks like markup as rich text (styles, tables, pictures from local
// files). Text from outside the program (the exchange's, a certificate's) goes through here and is
// shown as it stands, markup characters included, on one line per line of the text. Empty text
// stays empty: no tooltip.
QString plainToolTip(const QString& text);

} // namespace platform
