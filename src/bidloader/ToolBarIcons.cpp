#include "bidloader/ToolBarIcons.h"

#include <QGuiApplication>
#include <QPixmap>

QIcon toolBarIcon(QStyle::StandardPixmap standardPixmap, const QStyle* style)
{
    const bool doubleDensity = qGuiApp->devicePixelRatio() > 1;
    const QByteArrayView png = bakedStandardIcon(standardPixmap, doubleDensity ? 48 : 24);
    QPixmap pixmap;
    if (png.isEmpty()
        || !pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG"))
        return style->standardIcon(standardPixmap);
    pixmap.setDevicePixelRatio(doubleDensity ? 2 : 1);
    return QIcon(pixmap);
}
