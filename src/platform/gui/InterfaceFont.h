#pragma once

#include <QFont>

namespace platform {

// The program's interface font: Tahoma of that size where it is installed, else the first
// installed of its metric-compatible substitutes, Liberation Sans and DejaVu Sans. It also makes
// those the substitutes of Tahoma for the whole process, so that a font asked for as Tahoma
// elsewhere comes out the same. Needs the application object.
QFont interfaceFont(int pointSize);

} // namespace platform
