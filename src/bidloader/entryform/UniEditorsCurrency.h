#pragma once

#include "bidloader/entryform/UniEditorsBase.h"

class LotFrameLookup;

// Editors of the currency kinds: 2 decimals (7, per row by its "PRECISION"), 4 decimals (8) and the
// volume (13, 4 decimals; in the address-deal stage edited through the addresses-and-volumes frame
// on a row whose base good is checked). Values are kept as text with "," as decimal separator.
class UniCurrencyDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    // `frames` gives the addresses-and-volumes frame that edits a volume cell in the address-deal stage.
    UniCurrencyDelegate(const EntryCellRules& rules, const LotFrameLookup& frames, QObject* parent)
        : UniDelegateBase(rules, parent)
        , m_frames(frames)
    {
    }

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
