#pragma once

#include "bidloader/entryform/UniEditorsBase.h"

class LotFrameLookup;

// Editors of the currency kinds: 2 decimals (7, per row by its "PRECISION"), 4 decimals (8) and the
// volume (13, 4 decimals). A base good's volume in the address-deal stage drops the lot's
// addresses-and-volumes frame down instead, which writes the lot's rows itself. Values are kept as
// text with "," as decimal separator.
class UniCurrencyDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    UniCurrencyDelegate(const EntryCellRules& rules, const LotFrameLookup& frames, QObject* parent);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const LotFrameLookup& m_frames;
};
