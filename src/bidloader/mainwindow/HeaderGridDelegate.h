#pragma once

#include <QStyledItemDelegate>

class Tmain_Form;

// The editors of the main window's header grid: the broker's client and the firm branch are always
// chosen from their lists, the agreement type only while the window offers its list; every other
// cell is read-only. The lists' opening and closing go to the window's handlers.
class HeaderGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HeaderGridDelegate(Tmain_Form* form);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Tmain_Form* m_form;
};
