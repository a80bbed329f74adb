#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

// Band headers of the bid views and the information lists: bold captions wrapped and centred both
// ways inside a gray frame.
class BandHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit BandHeaderView(QWidget* parent = nullptr, int lineHeight = 40);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    int m_lineHeight;
};

// Cells of the bid tree: word-wrapped text up to ten lines; the start price of a collapsed lot is a
// framed "-".
class BidCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
