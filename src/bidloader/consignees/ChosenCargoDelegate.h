#pragma once

#include <QStyledItemDelegate>

// The editors of the chosen-consignee grid: the volume with four decimals, the place of delivery
// up to the length the list keeps, and a drop-down of the codes a cell offers (financing source,
// contract kind) taken from the model when it opens.
class ChosenCargoDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
