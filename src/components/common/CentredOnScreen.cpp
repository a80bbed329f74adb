/*
 * Centres a window by aligning its own middle with that of the screen's available area; without
 * any screen it stays where it is.
 */
#include "components/common/CentredOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace components {

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - window->rect().center());
}

} // namespace components
