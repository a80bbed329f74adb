/*
 * Grows a horizontal header to fit captions wrapped at the current section widths. A resized
 * section triggers updateGeometry, which has sizeHint asked again; painting then uses the same
 * flags and inset as the measuring, so lines break alike in both.
 */
#include "bidloader/look/WrappingHeaderView.h"

#include <QPainter>

#include <climits>

namespace {

constexpr int kCaptionFlags = int(Qt::AlignCenter | Qt::TextWordWrap);

} // namespace

WrappingHeaderView::WrappingHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(false);
    setDefaultAlignment(Qt::AlignCenter);
    // A column's new width may take more or fewer lines.
    connect(this, &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

QString WrappingHeaderView::caption(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
}

QSize WrappingHeaderView::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    int height = hint.height();
    for (int section = 0; section < count(); ++section) {
        if (isSectionHidden(section) || sectionSize(section) <= 0)
            continue;
        // Only the width limits the wrapping: a 100-pixel section leaves 96 for text, while
        // INT_MAX / 2 leaves the height practically open.
        const QRect room = captionRect(QRect(0, 0, sectionSize(section), INT_MAX / 2));
        // Gives back captionRect's insets of 2 above and below, plus 2 more: a text 30 high needs
        // 36.
        const int needed
            = fontMetrics().boundingRect(room, kCaptionFlags, caption(section)).height() + 2 * 2 + 2;
        height = qMax(height, needed);
    }
    hint.setHeight(height);
    return hint;
}

void WrappingHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, -1); // the section's frame without its text
    painter->restore();
    painter->drawText(captionRect(rect), kCaptionFlags, caption(logicalIndex));
}
