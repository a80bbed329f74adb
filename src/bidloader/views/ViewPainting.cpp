/*
 * Draws header sections and collapsed price cells by hand and bounds the heights of both kinds of
 * item. The header raises short sections to a minimum height, while the cell delegate caps tall
 * ones; both outline with the same gray frame helper. Ordinary cells still go through
 * QStyledItemDelegate.
 */
#include "bidloader/views/ViewPainting.h"

#include "bidloader/views/ViewBidsModel.h"

#include <QPainter>

namespace {

const QColor frameGray(0x80, 0x80, 0x80);
constexpr int maxTextLines = 10;

void drawGrayFrame(QPainter* painter, const QRect& rect)
{
    painter->setPen(QPen(frameGray, 1));
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges, so both
    // shrink by 1: the frame of a 100 × 40 cell stays inside it.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

BandHeaderView::BandHeaderView(QWidget* parent, int lineHeight)
    : QHeaderView(Qt::Horizontal, parent)
    , m_lineHeight(lineHeight)
{
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsMovable(false);
    setMinimumHeight(lineHeight);
}

void BandHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().button());
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette().color(QPalette::ButtonText));
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, caption);
    drawGrayFrame(painter, rect);
    painter->restore();
}

QSize BandHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.setHeight(std::max(size.height(), m_lineHeight));
    return size;
}

void BidCellDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(ViewBidsModel::CollapsedPriceRole).toBool()) {
        // The option is const, so wrapping is switched on in a copy.
        QStyleOptionViewItem wrapped(option);
        wrapped.features |= QStyleOptionViewItem::WrapText;
        QStyledItemDelegate::paint(painter, wrapped, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, option.palette.base());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("-"));
    drawGrayFrame(painter, option.rect);
    painter->restore();
}

QSize BidCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // With a line spacing of 15 the cap is 15 × 10 + 4 = 154 pixels; smaller hints pass unchanged.
    size.setHeight(std::min(size.height(), option.fontMetrics.lineSpacing() * maxTextLines + 4));
    return size;
}
