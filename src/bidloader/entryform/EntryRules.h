#pragma once

#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/LotEditPermission.h"

#include <QObject>

class EntryDictionaries;
class LotPrices;
class LotRowsModel;
class LotTreeView;
class UniCell;
struct SessionState;

// The rules of the bid-entry form's cells. The editors read the cell rules through EntryCellRules;
// what follows an edit (the classification code, the goods' automatic fields, prices, codes of a
// choice, the precision of a currency, dependants cleared and dependent lists reloaded) is done
// here, with the form's dictionaries and prices, as the model reports what the editors posted. The
// rules also decide which cells the user may change: the model puts every edit and check toggle to
// them first.
class EntryRules : public QObject, public EntryCellRules, public LotEditPermission {
    Q_OBJECT
public:
    EntryRules(LotRowsModel& model, EntryDictionaries& dictionaries, LotPrices& prices,
        const LotTreeView& view, const SessionState& session, QObject* parent = nullptr);

    // Stops following edits: the form is closing, an editor that commits now only writes its cell.
    void stopFollowingEdits();

    const UniColumnSpec* columnSpec(int column) const override;
    bool acceptsTypedText(int column) const override;
    int currencyDecimals(const QModelIndex& cell) const override;
    bool cutsCurrencyDecimals(const QModelIndex& cell) const override;
    double currencyValueKept(const QModelIndex& cell, double value) const override;
    QString currencyText(const QModelIndex& cell) const override;
    bool editsVolumeInFrame(const QModelIndex& cell) const override;

    // A cell is refused to the user on the top row of a collapsed lot; in the analog column of a
    // sale; in the base-good column of a lot with positions; in a lot-level column of a position;
    // and by the address-deal stage's rule.
    bool mayEdit(const QModelIndex& cell) const override;
    // A check box, besides, is never checked in the address-deal stage, and a position checks no
    // box but its mark for the batch send.
    bool mayCheck(const QModelIndex& cell, bool checked) const override;

    // Copies the lot-level columns of the lot into each of its positions; where a position's value
    // changes, its dependants are emptied, and each position's prices are worked out again.
    void SetNodeValues(const QModelIndex& lot);

private:
    // In the address-deal stage only the columns of an answer may be changed, the volume only on the
    // lot; outside it this rule refuses nothing.
    bool AddrBidEditPermission(const QModelIndex& cell) const;
    void followEdit(const QModelIndex& cell);
    void followChoice(const QModelIndex& cell);
    void followListClosed(const QModelIndex& cell, const QString& text);
    void followTypedText(const QModelIndex& cell, const QString& text);
    // A lot's edit reaches its positions.
    void copyLotIntoPositions(const QModelIndex& cell);
    bool isColumn(const QModelIndex& cell, QLatin1String name) const;
    // The cell of column `name` in the row of `cell`; Unset when the form has no such column.
    UniCell cellOf(const QModelIndex& cell, QStringView name) const;

    LotRowsModel& m_model;
    EntryDictionaries& m_dictionaries;
    LotPrices& m_prices;
    const LotTreeView& m_view;
    const SessionState& m_session;
};
