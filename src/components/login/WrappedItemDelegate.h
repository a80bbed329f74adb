#pragma once

#include <QStyledItemDelegate>

namespace login {

// Items of the certificate list: long certificate names wrap onto further lines, centred both
// ways; an item is as high as its wrapped text plus 5 pixels.
class WrappedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace login
