#pragma once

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
// The form fills them when they open and acts on the choice when they close.
class UniComboDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    using UniDelegateBase::UniDelegateBase;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
