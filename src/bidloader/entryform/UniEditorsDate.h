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
    // Shows the cell's date (today's when it has none) as unchanged.
    void setDate(const QDate& date);
    void setReadOnly(bool readOnly);
    // The user changed the date, cleared it or took today's since setDate().
    bool isChanged() const { return m_changed; }

private:
    void showDate(const QDate& date);

    QDateEdit* m_edit;
    QPushButton* m_clear;
    QPushButton* m_today;
    bool m_cleared = false;
    bool m_changed = false;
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
