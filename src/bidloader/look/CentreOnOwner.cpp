/*
 * Centres a window over its owner by their outer frames, as move() also places a window by its
 * frame.
 */
#include "bidloader/look/CentreOnOwner.h"

#include <QRect>
#include <QWidget>

void centreOnOwner(QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    if (!parent)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(parent->window()->frameGeometry().center());
    window.move(frame.topLeft());
}
