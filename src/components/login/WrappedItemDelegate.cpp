/*
 * Draws a list item in two layers, the style's own item without its text and then the wrapped text
 * on top. The size hint measures with the same textFlags, so the height it gives follows the
 * wrapping that paint uses.
 */
#include "components/login/WrappedItemDelegate.h"

#include <QApplication>
#include <QPainter>

namespace login {
namespace {

constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr int extraHeight = 5;

} // namespace

void WrappedItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // With the text left in, the style would draw it too, beneath the wrapped copy.
    item.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    painter->save();
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(item.font);
    painter->drawText(item.rect, textFlags, text);
    painter->restore();
}

QSize WrappedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() < 0)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = option.widget ? option.widget->width() : option.rect.width();
    // The zero height sets no limit: the bounds grow with the wrapped lines. Text 32 pixels high
    // gives an item of 37.
    const QRect bounds = option.fontMetrics.boundingRect(
        QRect(0, 0, qMax(width, 1), 0), textFlags, index.data(Qt::DisplayRole).toString());
    return { width, bounds.height() + extraHeight };
}

} // namespace login
