#pragma once

#include "bidloader/entryform/UniEditorsBase.h"

#include <QWidget>

class QDateEdit;
class QPushButton;

// A date editor ("dd.MM.yyyy") with "Сброс", which empties the cell, and "Сегодня".
class DateCellEditor : public QWidget {
    Q_OBJECT
public:
    explicit DateCellEditor(QWidget* parent = nullptr);

    // An invalid date: the cell is to be emptied.
    QDate date() const;
    void setDate(const QDate& date);
    void setReadOnly(bool readOnly);

private:
    QDateEdit* m_edit;
    QPushButton* m_clear;
    QPushButton* m_today;
    bool m_cleared = false;
};

// Editor of the date kind (9).
class UniDateDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    using UniDelegateBase::UniDelegateBase;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
