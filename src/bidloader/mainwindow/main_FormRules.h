#pragma once

// Helpers shared by the rule files of the main window.
#include <QAction>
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

} // namespace mainform
