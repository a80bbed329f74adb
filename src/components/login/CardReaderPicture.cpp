/*
 * Paints the card reader in code with one geometry and two sets of colours, so the coloured and
 * the grey picture can replace each other without a shift.
 */
#include "components/login/CardReaderPicture.h"

#include <QPainter>

namespace login {

QPixmap cardReaderPicture(bool enabled)
{
    QPixmap picture(121, 88);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor body = enabled ? QColor(60, 70, 90) : QColor(150, 150, 150);
    const QColor card = enabled ? QColor(40, 120, 200) : QColor(200, 200, 200);
    const QColor chip = enabled ? QColor(220, 180, 60) : QColor(170, 170, 170);
    painter.setPen(Qt::NoPen);
    painter.setBrush(card);
    painter.drawRoundedRect(QRectF(30, 4, 60, 44), 5, 5);
    painter.setBrush(chip);
    painter.drawRoundedRect(QRectF(40, 14, 14, 11), 2, 2);
    // Drawn after the card: the body starts at y 36 and covers the card's lower edge, which ends
    // at y 48, so the card seems to stand in the slot.
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(8, 36, 105, 48), 8, 8);
    painter.setBrush(enabled ? QColor(80, 200, 90) : QColor(180, 180, 180));
    painter.drawEllipse(QPointF(100, 72), 4, 4);
    return picture;
}

} // namespace login
