#pragma once

class QWidget;

namespace components {

// A form shown while the program's main window is not yet visible (the connection dialog, the
// connection menu, the wait windows, the sign-in dialog) would have no taskbar entry and could be
// lost behind other windows. Call this before showing such a form: when no main window is visible it
// makes the form a window of its own, which the desktop lists on the taskbar; otherwise it stays a
// dialog over the main window.
void giveTaskbarButtonWhenAlone(QWidget* form);

// True when a main window of the program is visible.
bool mainWindowVisible();

} // namespace components
