/*
 * Finds the usable screen rectangle for a form and computes the top edge for a form whose height
 * changes.
 */
#include "components/pathloader/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pathloader {

QRect GetWorkArea(const QWidget* form)
{
    const QScreen* screen = form ? form->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int keptCentreTop(int oldTop, int oldHeight, int newHeight, const QRect& workArea)
{
    int top = oldTop + (oldHeight - newHeight) / 2; // C++ division truncates toward zero
    if (top < workArea.top())
        top = workArea.top();
    // QRect's bottom() is the last row inside: 1079 for top 0 and height 1080, hence the added
    // one.
    if (top + newHeight > workArea.bottom() + 1)
        top = workArea.bottom() + 1 - newHeight;
    return top;
}

} // namespace pathloader
