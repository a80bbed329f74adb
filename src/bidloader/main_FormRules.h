#pragma once

// Helpers shared by the rule files of the main window.
#include "platform/FormatSettings.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

#include <initializer_list>

namespace mainform {

constexpr int kFinanceSourceColumn = 59;
constexpr int kAddressDealStage = 32;

// A command is its tool button and, where it has one, its menu item; the rules set them together.
inline void enableCommand(std::initializer_list<QAction*> command, bool enabled)
{
    for (QAction* action : command)
        action->setEnabled(enabled);
}

// "A value as text" with the program's format settings.
inline QString asText(const QVariant& value)
{
    return platform::FormatSettings::global().valueToText(value);
}

inline void hideWindow(QWidget* window)
{
    if (window)
        window->hide();
}

// The window's painting stays locked while the page rules run.
class PaintLock {
public:
    explicit PaintLock(QWidget* window)
        : m_window(window)
        , m_wasEnabled(window->updatesEnabled())
    {
        m_window->setUpdatesEnabled(false);
    }
    ~PaintLock() { m_window->setUpdatesEnabled(m_wasEnabled); }
    PaintLock(const PaintLock&) = delete;
    PaintLock& operator=(const PaintLock&) = delete;

private:
    QWidget* m_window;
    bool m_wasEnabled;
};

} // namespace mainform
