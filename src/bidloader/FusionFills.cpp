#include "bidloader/FusionFills.h"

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

// One part of a border image: where it comes from in the image and where it goes.
struct Part {
    QRect source;
    QRect target;
};

} // namespace

bool fillBorderImage(QPainter* painter, const QRect& target, const QMargins& margins, const QImage& image)
{
    const QRect source = image.rect();
    const QRect innerSource = source.marginsRemoved(margins);
    const QRect innerTarget = target.marginsRemoved(margins);
    if (!drawsPlainPixels(painter) || image.format() != QImage::Format_ARGB32_Premultiplied
        || innerSource.isEmpty() || innerTarget.isEmpty())
        return false;

    // Stretched along a row or a column, each of these is a single colour where the image suits.
    QList<Part> stretched;
    for (int i = 0; i < margins.top(); ++i) {
        stretched.append({ QRect(innerSource.left(), source.top() + i, innerSource.width(), 1),
            QRect(innerTarget.left(), target.top() + i, innerTarget.width(), 1) });
    }
    for (int i = 0; i < margins.bottom(); ++i) {
        stretched.append({ QRect(innerSource.left(), innerSource.bottom() + 1 + i, innerSource.width(), 1),
            QRect(innerTarget.left(), innerTarget.bottom() + 1 + i, innerTarget.width(), 1) });
    }
    for (int i = 0; i < margins.left(); ++i) {
        stretched.append({ QRect(source.left() + i, innerSource.top(), 1, innerSource.height()),
            QRect(target.left() + i, innerTarget.top(), 1, innerTarget.height()) });
    }
    for (int i = 0; i < margins.right(); ++i) {
        stretched.append({ QRect(innerSource.right() + 1 + i, innerSource.top(), 1, innerSource.height()),
            QRect(innerTarget.right() + 1 + i, innerTarget.top(), 1, innerTarget.height()) });
    }
    stretched.append({ innerSource, innerTarget });
    QList<QRgb> colors;
    for (const Part& part : stretched) {
        const std::optional<QRgb> color = singleColor(image, part.source);
        if (!color)
            return false;
        colors.append(*color);
    }

    for (qsizetype i = 0; i < stretched.size(); ++i)
        fill(painter, stretched[i].target, colors[i]);
    // The corners as they are.
    const QPoint corners[] = { source.topLeft(), QPoint(innerSource.right() + 1, source.top()),
        QPoint(source.left(), innerSource.bottom() + 1), innerSource.bottomRight() + QPoint(1, 1) };
    const QPoint targetCorners[] = { target.topLeft(), QPoint(innerTarget.right() + 1, target.top()),
        QPoint(target.left(), innerTarget.bottom() + 1), innerTarget.bottomRight() + QPoint(1, 1) };
    const QSize sizes[] = { QSize(margins.left(), margins.top()), QSize(margins.right(), margins.top()),
        QSize(margins.left(), margins.bottom()), QSize(margins.right(), margins.bottom()) };
    for (int i = 0; i < 4; ++i) {
        if (!sizes[i].isEmpty())
            painter->drawImage(targetCorners[i], image, QRect(corners[i], sizes[i]));
    }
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
        = [&](int y, const QColor& color) { painter->fillRect(rect.left(), y, rect.width(), 1, color); };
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
