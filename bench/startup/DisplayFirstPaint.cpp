/*
 * Runs an Xvfb server as a child process and, as its X client, times how long a program takes to
 * put non-black pixels on it. The constructor starts the server, learns its display number and
 * subscribes to window events; start() then launches the program, waits in mappedWindow() for its
 * window and polls painted(). All of them share the connection in m_display, whose leftover events
 * start() discards first, so that a window from an earlier run is not taken for the new one.
 */
#include "DisplayFirstPaint.h"

#include <QProcessEnvironment>

#include <chrono>
#include <poll.h>
#include <thread>

// Xlib last: its macros (None, Status, Bool…) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bench {

DisplayFirstPaint::DisplayFirstPaint()
{
    // Xvfb writes the number of the display it chose once it listens.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-br"),
        QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    if (!m_server.waitForStarted(10000))
        qFatal("Xvfb did not start");
    QByteArray number;
    // The number may arrive in pieces, so only the newline ends it: "99\n" becomes ":99".
    while (!number.endsWith('\n')) {
        if (!m_server.waitForReadyRead(10000))
            qFatal("Xvfb named no display");
        number += m_server.readAllStandardOutput();
    }
    m_name = ':' + number.trimmed();
    m_display = XOpenDisplay(m_name.constData());
    if (!m_display)
        qFatal("the display %s cannot be opened", m_name.constData());
    // A window that goes while it is looked at answers with an error: it is not painted.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // On the root this mask reports the mapping of its direct children; the sync makes it take
    // effect before any program starts.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
}

DisplayFirstPaint::~DisplayFirstPaint()
{
    // Closed while the server still runs: Xlib exits the whole process on a broken connection.
    XCloseDisplay(m_display);
    m_server.terminate();
    m_server.waitForFinished(10000);
}

double DisplayFirstPaint::start(const QString& program, const QStringList& arguments)
{
    drainEvents();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    const auto started = std::chrono::steady_clock::now();
    // Without --stay the program would quit after its paint, perhaps before a poll sees it.
    child.start(program, arguments + QStringList { QStringLiteral("--stay") });
    const Window window = mappedWindow();
    XWindowAttributes attributes {};
    XGetWindowAttributes(m_display, window, &attributes);
    const int row = attributes.height / 2;
    while (!painted(window, attributes.width, row)) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(60))
            qFatal("%s showed no paint", qPrintable(program));
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    child.kill();
    child.waitForFinished(10000);
    return ms;
}

void DisplayFirstPaint::drainEvents()
{
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
    }
}

unsigned long DisplayFirstPaint::mappedWindow()
{
    for (;;) {
        // Checked before poll(): events Xlib has already read into its queue no longer make the
        // socket readable.
        if (XPending(m_display) == 0) {
            pollfd wait { ConnectionNumber(m_display), POLLIN, 0 };
            if (poll(&wait, 1, 60000) <= 0)
                qFatal("no window was mapped");
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect)
            return event.xmap.window;
    }
}

bool DisplayFirstPaint::painted(unsigned long window, int width, int row)
{
    // The image holds that single row, so its pixels are read at y 0 below; null, as for a window
    // already gone, counts as unpainted.
    XImage* image = XGetImage(m_display, window, 0, row, unsigned(width), 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool shown = false;
    for (int x = 0; x < width && !shown; ++x)
        shown = XGetPixel(image, x, 0) != 0;
    XDestroyImage(image);
    return shown;
}

} // namespace bench
