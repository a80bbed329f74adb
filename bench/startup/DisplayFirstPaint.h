#pragma once

// Start-up seen as a person sees it: on an X display of its own (Xvfb, started here), from outside
// the process. A program's start is timed from the moment it is started to the moment its first
// top-level window, once mapped, shows painted pixels on the display: the display's root is black,
// and a window that is mapped but not yet painted shows the root through it, so the first row of
// pixels across the middle of the window that is not all black is the first paint reaching the
// screen. The program is stopped once seen.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct _XDisplay;

namespace bench {

class DisplayFirstPaint {
public:
    DisplayFirstPaint();
    ~DisplayFirstPaint();
    DisplayFirstPaint(const DisplayFirstPaint&) = delete;
    DisplayFirstPaint& operator=(const DisplayFirstPaint&) = delete;

    // Milliseconds from starting the program to its first paint on the display.
    double start(const QString& program, const QStringList& arguments);

private:
    void drainEvents();
    // The first top-level window mapped from now on.
    unsigned long mappedWindow();
    // Whether the row across the window shows anything but the black root.
    bool painted(unsigned long window, int width, int row);

    QProcess m_server;
    QByteArray m_name;
    _XDisplay* m_display = nullptr;
};

} // namespace bench
