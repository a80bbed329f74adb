/*
 * Picks a colour and a letter for the browser kind, then paints them as a disc and a centred white
 * initial on a transparent 16-pixel square.
 */
#include "components/pathloader/BrowserIcons.h"

#include <QPainter>
#include <QPixmap>

namespace pathloader {

QIcon browserIcon(TBrowserKind kind)
{
    struct Badge {
        QColor colour;
        QChar letter;
    };
    // The grey "?" stays for bkOther and for a value outside the cases.
    Badge badge { QColor(0x60, 0x60, 0x60), u'?' };
    switch (kind) {
    case bkFirefox: badge = { QColor(0xe6, 0x60, 0x00), u'F' }; break;
    case bkOpera: badge = { QColor(0xcc, 0x0f, 0x16), u'O' }; break;
    case bkChrome: badge = { QColor(0x1a, 0x73, 0xe8), u'C' }; break;
    case bkSafari: badge = { QColor(0x00, 0x8c, 0xd2), u'S' }; break;
    case bkIE: badge = { QColor(0x1e, 0x8b, 0xc3), u'e' }; break;
    case bkOther: break;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge.colour);
    // The disc spans 0.5 to 15.5, which leaves its smoothed edge room inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(badge.letter));
    // Painting must be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace pathloader
