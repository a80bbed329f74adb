/*
 * Supplies icons and one frame image from PNG data decoded on demand, falling back to the style's
 * own drawing wherever an image is absent or unreadable. toolBarIcon picks one baked size by
 * screen density, while BakedIconStyle overrides the style calls and passes everything else to its
 * base. Both paths go through the decodePng overloads, where a null pixmap is the sign of failure
 * that triggers the fallback.
 */
#include "bidloader/ToolBarIcons.h"

#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

QPixmap decodePng(QIODevice* device)
{
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap decodePng(QByteArrayView png)
{
    // The array borrows the caller's bytes without copying them, which holds because decoding ends
    // before this function returns.
    QByteArray bytes = QByteArray::fromRawData(png.data(), png.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodePng(&buffer);
}

// The image the Fusion style draws a group box's frame from, null where the toolkit has none.
const QPixmap& fusionGroupBoxImage()
{
    // Decoded once, on first use; a failed attempt is kept too, so later frames go to the base
    // style without reading the resource again.
    static const QPixmap image = [] {
        QFile file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
        return file.open(QIODevice::ReadOnly) ? decodePng(&file) : QPixmap();
    }();
    return image;
}

} // namespace

QIcon toolBarIcon(QStyle::StandardPixmap standardPixmap, const QStyle* style)
{
    const bool doubleDensity = qGuiApp->devicePixelRatio() > 1;
    const QByteArrayView png = bakedStandardIcon(standardPixmap, doubleDensity ? 48 : 24);
    QPixmap pixmap = png.isEmpty() ? QPixmap() : decodePng(png);
    if (pixmap.isNull())
        return style->standardIcon(standardPixmap);
    // A 48-pixel image at ratio 2 takes 24 logical pixels, the same room as the 24-pixel image at
    // ratio 1.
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
        for (const QByteArrayView png : bakedStandardIconImages(standardPixmap)) {
            const QPixmap pixmap = decodePng(png);
            // One unreadable image drops the whole baked set, so an icon never lacks some of its
            // sizes.
            if (pixmap.isNull())
                return QProxyStyle::standardIcon(standardPixmap, option, widget);
            icon.addPixmap(pixmap);
        }
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(standardPixmap, option, widget);
}

void BakedIconStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameGroupBox && baseStyle()->name().compare(u"fusion", Qt::CaseInsensitive) == 0
        && !fusionGroupBoxImage().isNull()) {
        // As the Fusion style frames it: the image's border stretched below the title.
        constexpr int titleGap = 3;
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        const bool untitled = box && !box->isCheckable() && box->title().isEmpty();
        // With a 14-pixel indicator and a 16-pixel font the frame starts at 16 + 3 = 19; an
        // untitled, uncheckable box starts at 3. A widget that is no QGroupBox counts as titled.
        const int topMargin = untitled
            ? titleGap
            : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + titleGap;
        qDrawBorderPixmap(
            painter, option->rect.adjusted(0, topMargin, 0, 0), QMargins(6, 6, 6, 6), fusionGroupBoxImage());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
