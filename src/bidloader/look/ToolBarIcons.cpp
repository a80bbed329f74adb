/*
 * Turns compiled-in pixels into icons and into the frame of a group box, and falls back to the
 * style wherever no baked image exists. An empty BakedImage becomes a null QImage, and that null
 * is what the callers test before they choose the fallback.
 */
#include "bidloader/look/ToolBarIcons.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QStyleOption>
#include <qdrawutil.h>

QImage bakedImage(const BakedImage& image)
{
    if (!image.pixels)
        return {};
    // The QImage borrows this memory, so the pixels must outlive it and the images sharing its
    // data.
    return QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height, image.bytesPerLine,
        QImage::Format_ARGB32_Premultiplied);
}

QIcon toolBarIcon(QStyle::StandardPixmap standardPixmap, const QStyle* style)
{
    // Any ratio above 1 takes the large image: at 1.5 the 48-pixel one is used, and its pixel
    // ratio of 2 makes it 24 logical pixels wide.
    const bool doubleDensity = qGuiApp->devicePixelRatio() > 1;
    const QImage image = bakedImage(bakedStandardIcon(standardPixmap, doubleDensity ? 48 : 24));
    if (image.isNull())
        return style->standardIcon(standardPixmap);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(doubleDensity ? 2 : 1);
    return QIcon(pixmap);
}

QIcon BakedIconStyle::standardIcon(
    StandardPixmap standardPixmap, const QStyleOption* option, const QWidget* widget) const
{
    // The baked images are the left-to-right ones.
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    if (direction == Qt::LeftToRight) {
        QIcon icon;
        for (const BakedImage& image : bakedStandardIconImages(standardPixmap))
            icon.addPixmap(QPixmap::fromImage(bakedImage(image)));
        // An empty list adds no pixmap and leaves the icon null, which leads to the base style.
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(standardPixmap, option, widget);
}

void BakedIconStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    static const QImage groupBoxImage = bakedImage(bakedFusionGroupBoxImage());
    if (element == PE_FrameGroupBox && baseIsFusion() && !groupBoxImage.isNull()) {
        // As the Fusion style frames it: the image's border stretched below the title.
        constexpr int titleGap = 3;
        // Without a QGroupBox to ask, box is null and the frame leaves room for a title.
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        const bool untitled = box && !box->isCheckable() && box->title().isEmpty();
        // With an indicator of 13 pixels and a text height of 16, the frame starts 16 + 3 = 19
        // pixels down; an untitled box starts 3 down.
        const int topMargin = untitled
            ? titleGap
            : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + titleGap;
        const QRect frame = option->rect.adjusted(0, topMargin, 0, 0);
        const QMargins border(6, 6, 6, 6);
        const QPixmap pixmap = QPixmap::fromImage(groupBoxImage);
        qDrawBorderPixmap(painter, frame, border, pixmap);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool BakedIconStyle::baseIsFusion() const
{
    return baseStyle()->name().compare(u"fusion", Qt::CaseInsensitive) == 0;
}
