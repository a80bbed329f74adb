#pragma once

#include "bidloader/views/ViewTemplate.h"

#include <QStyledItemDelegate>

// Editors of the filter line of a bid view, always open: a text field for a column whose EditType
// is 1, an editable drop-down with an empty list otherwise, so that the typed text is the filter.
// Every keystroke reaches the model at once; a cell never holds an edit of its own.
class FilterCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FilterCellDelegate(const QList<ViewColumnInfo>& columns, QObject* parent);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QList<ViewColumnInfo> m_columns;
};
