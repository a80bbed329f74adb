#pragma once

#include <QString>

namespace platform {

// The keyboard layout of the program, named as Windows names layouts: eight hexadecimal digits,
// the language identifier in the low four ("00000419" Russian, "00000409" US English). Linux has no
// per-application layout switch, so the layout is kept in the process: the program remembers which
// layout it made active and reads that name back.
class KeyboardLayout {
public:
    // The layout every process starts with.
    static QString defaultName() { return QStringLiteral("00000409"); }

    static QString activeName();
    // Loads and activates the named layout. A text that is not a layout name is refused: false,
    // and the active layout stays.
    static bool activate(const QString& name);

    static bool isLayoutName(const QString& name);
};

} // namespace platform
