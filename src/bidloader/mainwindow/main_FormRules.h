#pragma once

// Helpers shared by the rule files of the main window.
#include <QAction>
#include <QGuiApplication>
#include <QWidget>

#include <initializer_list>

namespace mainform {

// A command is its tool button and, where it has one, its menu item; the rules set them together.
inline void enableCommand(std::initializer_list<QAction*> command, bool enabled)
{
    for (QAction* action : command)
        action->setEnabled(enabled);
}

inline void hideWindow(QWidget* window)
{
    if (window)
        window->hide();
}

// The busy cursor while a command runs, also when it ends with an error.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace mainform
