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

// A fill of target with the premultiplied pixel, in bands of rows that keep it on this thread.
void fill(QPainter* painter, const QRect& target, QRgb pixel)
{
    if (qAlpha(pixel) == 0)
        return;
    const QColor color = pixelColor(pixel);
    for (int top = target.top(); top <= target.bottom(); top += rowsPerFill)
        painter->fillRect(
            QRect(target.left(), top, target.width(), qMin(rowsPerFill, target.bottom() - top + 1)), color);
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
