#pragma once

#include <QFrame>

class LotFrame;

// The window that shows a frame below a cell. It is a frameless tool window, not a Qt::Popup: Qt
// closes every popup when a modal window opens, and a frame shows message boxes from its checks.
// So it keeps a popup's closing rules itself: a mouse press outside it, or Escape inside it, while
// no modal window is up, dismisses it. Hiding it by any means dismisses it too.
class FramePopupWindow : public QFrame {
    Q_OBJECT
public:
    // The window of `frame`, made on first use: it takes the frame's place under the frame's owner
    // and keeps the frame from then on.
    static FramePopupWindow& hosting(LotFrame& frame);

    LotFrame& frame() const { return m_frame; }
    // Shows the window with its top left corner at `globalTopLeft`, at least `minWidth` wide, moved
    // back onto the screen where it would run off it.
    void popUp(QPoint globalTopLeft, int minWidth);
    // Where a window of `size` wanted at `topLeft` goes so that as much of it as fits stays within
    // `screen`: the right and bottom edges are kept first, the left and top win when it is larger.
    static QPoint placedWithin(const QRect& screen, QPoint topLeft, QSize size);

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    explicit FramePopupWindow(LotFrame& frame);
    bool holds(const QObject* object) const;

    LotFrame& m_frame;
};
