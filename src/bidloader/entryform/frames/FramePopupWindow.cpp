/*
 * Hosts a lot frame in a tool window that closes like a popup. hosting() finds or makes the
 * window, popUp() sizes, places and shows it, and an application-wide event filter watches for the
 * press or key that dismisses it. The filter is installed on showing and removed in hideEvent(),
 * which also emits dismissed().
 */
#include "bidloader/entryform/frames/FramePopupWindow.h"

#include "bidloader/entryform/frames/LotFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

FramePopupWindow& FramePopupWindow::hosting(LotFrame& frame)
{
    if (auto* window = qobject_cast<FramePopupWindow*>(frame.parentWidget()))
        return *window;
    return *new FramePopupWindow(frame);
}

FramePopupWindow::FramePopupWindow(LotFrame& frame)
    : QFrame(frame.parentWidget(), Qt::Tool | Qt::FramelessWindowHint)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("FramePopup"));
    // Without a parent nothing else would delete this window, so it goes when the frame does.
    if (!parentWidget())
        connect(&frame, &QObject::destroyed, this, &QObject::deleteLater);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&frame);
    // Taking a new parent hides a widget, so the frame has to be shown again.
    frame.show();
}

void FramePopupWindow::popUp(QPoint globalTopLeft, int minWidth)
{
    // The final size must be set before placing, because placedWithin() works from size().
    adjustSize();
    resize(std::max(width(), minWidth), height());
    // A frame dropped from a cell near the screen's edge would hide its own buttons off the screen.
    const QScreen* screen = QGuiApplication::screenAt(globalTopLeft);
    move(screen ? placedWithin(screen->availableGeometry(), globalTopLeft, size()) : globalTopLeft);
    qApp->installEventFilter(this);
    show();
    raise();
    activateWindow();
}

QPoint FramePopupWindow::placedWithin(const QRect& screen, QPoint topLeft, QSize size)
{
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a window
    // 300 wide wanted at 1800 goes to 1620; one 2000 wide would get -80 and is held at 0.
    const int x = std::max(screen.left(), std::min(topLeft.x(), screen.right() + 1 - size.width()));
    const int y = std::max(screen.top(), std::min(topLeft.y(), screen.bottom() + 1 - size.height()));
    return { x, y };
}

bool FramePopupWindow::holds(const QObject* object) const
{
    for (const QObject* at = object; at; at = at->parent()) {
        if (at == this)
            return true;
    }
    return false;
}

bool FramePopupWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Skipping objects that are not widgets also makes the cast to QWidget below valid.
    if (!isVisible() || QApplication::activeModalWidget() || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // Lists and boxes the frame opens are its own children: a press there is inside.
        if (!holds(watched))
            hide();
        break;
    case QEvent::KeyPress:
        // A list opened by the frame is a window of its own, so Escape there does not dismiss the
        // frame.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QWidget*>(watched)->window() == this) {
            hide();
            return true;
        }
        break;
    default: break;
    }
    return false;
}

void FramePopupWindow::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    qApp->removeEventFilter(this);
    emit dismissed();
}
