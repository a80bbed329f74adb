#pragma once

#include "bidloader/entryform/UniEditorsBase.h"

// Editors of the currency kinds: 2 decimals (7, per row by its "PRECISION"), 4 decimals (8) and the
// volume (13, 4 decimals). Until the addresses-and-volumes frame is built, a base good's volume in
// the address-deal stage is typed here too. Values are kept as text with "," as decimal separator.
class UniCurrencyDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    using UniDelegateBase::UniDelegateBase;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
