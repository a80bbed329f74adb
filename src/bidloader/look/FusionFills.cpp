#include "bidloader/look/FusionFills.h"

#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRgba64>
#include <QStyleOption>

#include <optional>

namespace {

// Fills of at most this many rows stay on the painting thread.
constexpr int rowsPerFill = 64;

bool drawsPlainPixels(const QPainter* painter)
{
    return painter->deviceTransform().type() <= QTransform::TxTranslate
        && !painter->testRenderHint(QPainter::Antialiasing);
}

// The colour of a premultiplied pixel; the painter premultiplies it back to the same pixel.
QColor pixelColor(QRgb premultiplied)
{
    return QColor::fromRgba64(QRgba64::fromArgb32(premultiplied).unpremultiplied());
}

// The colour every pixel of the image's rect has, none when they differ.
std::optional<QRgb> singleColor(const QImage& image, const QRect& rect)
{
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (line[x] != first)
                return std::nullopt;
        }
    }
    return first;
}

// A fill of target, in bands of rows that keep it on this thread.
void fill(QPainter* painter, const QRect& target, const QColor& color)
{
    for (int top = target.top(); top <= target.bottom(); top += rowsPerFill)
        painter->fillRect(
            QRect(target.left(), top, target.width(), qMin(rowsPerFill, target.bottom() - top + 1)), color);
}

// The same with a premultiplied pixel.
void fill(QPainter* painter, const QRect& target, QRgb pixel)
{
    if (qAlpha(pixel) != 0)
        fill(painter, target, pixelColor(pixel));
}

// Fusion's blend of two colours: factor percent of a.
QColor mergedColors(const QColor& a, const QColor& b, int factor)
{
    QColor merged = a;
    merged.setRed(a.red() * factor / 100 + b.red() * (100 - factor) / 100);
    merged.setGreen(a.green() * factor / 100 + b.green() * (100 - factor) / 100);
    merged.setBlue(a.blue() * factor / 100 + b.blue() * (100 - factor) / 100);
    return merged;
}

// Fusion's button colour: the palette's, lightened as it is dark and a quarter less saturated.
QColor fusionButtonColor(const QPalette& palette)
{
    QColor color = palette.button().color();
    color = color.lighter(100 + qMax(1, (180 - qGray(color.rgb())) / 6));
    color.setHsv(color.hue(), int(color.saturation() * 0.75), color.value());
    return color;
}

QColor fusionOutline(const QPalette& palette)
{
    if (palette.window().style() == Qt::TexturePattern)
        return QColor(0, 0, 0, 160);
    return palette.window().color().darker(140);
}

} // namespace

bool fillBorderImage(QPainter* painter, const QRect& target, const QMargins& margins, const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    const QRect innerSource = image.rect().marginsRemoved(margins);
    const QRect innerTarget = target.marginsRemoved(margins);
    if (!drawsPlainPixels(painter) || image.format() != QImage::Format_ARGB32_Premultiplied
        || innerSource.isEmpty() || innerTarget.isEmpty())
        return false;
    // The centre and the ring of pixels around it, which a smoothing painter blends in at its edges.
    const std::optional<QRgb> centre = singleColor(image, innerSource.adjusted(-1, -1, 1, 1) & image.rect());
    if (!centre)
        return false;

    // The border's eight parts as the same fragments as qDrawBorderPixmap makes of them.
    const int targetX[] = { target.left(), innerTarget.left(), innerTarget.right() + 1, target.right() + 1 };
    const int targetY[] = { target.top(), innerTarget.top(), innerTarget.bottom() + 1, target.bottom() + 1 };
    const int sourceX[] = { 0, innerSource.left(), innerSource.right() + 1, image.width() };
    const int sourceY[] = { 0, innerSource.top(), innerSource.bottom() + 1, image.height() };
    QList<QPainter::PixmapFragment> parts;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF source(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                sourceY[row + 1] - sourceY[row]);
            const int width = targetX[column + 1] - targetX[column];
            const int height = targetY[row + 1] - targetY[row];
            if ((row == 1 && column == 1) || source.isEmpty() || width == 0 || height == 0)
                continue;
            parts.append(QPainter::PixmapFragment::create(
                QPointF(targetX[column] + 0.5 * width, targetY[row] + 0.5 * height), source,
                width / source.width(), height / source.height()));
        }
    }
    painter->drawPixmapFragments(parts.constData(), int(parts.size()), pixmap);
    fill(painter, innerTarget, *centre);
    return true;
}

bool fillHeaderSection(QPainter* painter, const QStyleOptionHeader& option)
{
    if (!drawsPlainPixels(painter))
        return false;
    const QRect& rect = option.rect;
    const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(&option);
    QColor start = fusionButtonColor(option.palette).lighter(104);
    QColor stop = fusionButtonColor(option.palette).darker(102);
    if (v2 && v2->isSectionDragTarget) {
        stop = start.darker(130);
        start = start.darker(130);
    }
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    if (const QGradient* windowGradient = option.palette.window().gradient()) {
        gradient.setStops(windowGradient->stops());
    } else {
        gradient.setColorAt(0, start);
        gradient.setColorAt(0.5, mergedColors(start, stop, 60));
        gradient.setColorAt(0.501, mergedColors(start, stop, 40));
        gradient.setColorAt(0.92, stop);
        gradient.setColorAt(1, stop.darker(104));
    }
    painter->fillRect(rect, gradient);

    // Fusion's inner contrast line at the top and its outline at the bottom; between horizontal
    // sections a dark and a light line, and the outline along the right of vertical ones.
    const QColor innerContrast(255, 255, 255, 30);
    const QColor outline = fusionOutline(option.palette);
    fill(painter, QRect(rect.left(), rect.top(), rect.width(), 1), innerContrast);
    fill(painter, QRect(rect.left(), rect.bottom(), rect.width(), 1), outline);
    if (option.orientation == Qt::Horizontal && option.position != QStyleOptionHeader::End
        && option.position != QStyleOptionHeader::OnlyOneSection) {
        fill(painter, QRect(rect.right(), rect.top(), 1, rect.height() - 1), QColor(0, 0, 0, 40));
        fill(painter, QRect(rect.right() - 1, rect.top(), 1, rect.height() - 1), innerContrast);
    } else if (option.orientation == Qt::Vertical) {
        fill(painter, QRect(rect.right(), rect.top(), 1, rect.height()), outline);
    }
    return true;
}

bool fillHorizontalToolBar(QPainter* painter, const QStyleOptionToolBar& option)
{
    const bool horizontal = option.state.testFlag(QStyle::State_Horizontal)
        && (option.toolBarArea == Qt::TopToolBarArea || option.toolBarArea == Qt::BottomToolBarArea);
    if (!horizontal || !drawsPlainPixels(painter))
        return false;
    const QRect& rect = option.rect;
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, option.palette.window().color().lighter(104));
    gradient.setColorAt(1, option.palette.window().color());
    painter->fillRect(rect, gradient);

    // Fusion's light and dark shades, over the gradient.
    const QColor light(255, 255, 255, 90);
    const QColor shadow(0, 0, 0, 60);
    const auto line
        = [&](int y, const QColor& color) { fill(painter, QRect(rect.left(), y, rect.width(), 1), color); };
    const auto position = option.positionOfLine;
    if (option.toolBarArea == Qt::TopToolBarArea) {
        if (position == QStyleOptionToolBar::End || position == QStyleOptionToolBar::OnlyOne) {
            // A double line at the bottom, blending with the central widget.
            line(rect.bottom(), light);
            line(rect.bottom() - 1, shadow);
        } else {
            line(rect.bottom(), shadow);
        }
        line(rect.top(), light);
    } else {
        if (position == QStyleOptionToolBar::End || position == QStyleOptionToolBar::Middle)
            line(rect.bottom(), shadow);
        if (position == QStyleOptionToolBar::Beginning || position == QStyleOptionToolBar::OnlyOne) {
            // A double line at the bottom, blending with the status bar.
            line(rect.bottom() - 1, shadow);
            line(rect.bottom(), light);
        }
        if (position == QStyleOptionToolBar::End) {
            line(rect.top(), shadow);
            line(rect.top() + 1, light);
        } else {
            line(rect.top(), light);
        }
    }
    return true;
}
