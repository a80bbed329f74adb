#pragma once

#include "bidloader/entryform/DictionarySource.h"
#include "bidloader/entryform/UniEditorsBase.h"
#include "bidloader/look/DropDownCombo.h"

// A drop-down list of check items (a dictionary column that takes several entries). Clicking an item
// toggles it and leaves the list open; the text is the checked names joined by ";".
class CheckComboBox : public DropDownCombo {
    Q_OBJECT
public:
    explicit CheckComboBox(QWidget* parent = nullptr);

    void addCheckItem(const QString& text, const QVariant& data);
    void setChecked(int item, bool checked);
    bool isChecked(int item) const;
    QList<int> checkedItems() const;
    QString checkedText() const;
    // Checks, for each part of `text` split at ";", the first item of that text.
    void restoreChecks(const QString& text);
    // The longest text the checked names may make; 0: no limit. A click that would pass it is ignored.
    void setMaxTextLength(int length) { m_maxTextLength = length; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxTextLength = 0;
};

// Editors of the dictionary columns: a list that opens at once (kind 1) and a check list (kind 12).
// They fill from the form's dictionaries when they open and post the choice when they close; the
// form's rules act on it.
class UniComboDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    UniComboDelegate(const EntryCellRules& rules, DictionarySource& lists, QObject* parent);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void fillList(const QModelIndex& cell, DropDownCombo& combo) const;
    static void postChoice(const QModelIndex& cell, const DropDownCombo& combo);
    void fillChecks(const QModelIndex& cell, CheckComboBox& combo) const;
    static void postChecks(const QModelIndex& cell, const CheckComboBox& combo);

    DictionarySource& m_lists;
};
