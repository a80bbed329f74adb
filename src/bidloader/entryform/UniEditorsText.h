#pragma once

#include "bidloader/entryform/UniEditorsBase.h"

// Editors of the text kinds: plain text (2), masked text (3, an anchored regular expression), label
// (4, no editor), check box (5, toggled in place) and memo (6, at most 3900 characters).
class UniTextDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    static constexpr int memoLength = 3900;

    using UniDelegateBase::UniDelegateBase;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
