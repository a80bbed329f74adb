#pragma once

#include <QWidget>

// A window's painting held while its contents are rebuilt, and released as it was on every path.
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
