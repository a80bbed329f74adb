#pragma once

#include <QModelIndex>

class LotRowsModel;
class LotTreeView;
class QWidget;
class Tdata_Mod;
struct SessionState;

// The price fields of the bid-entry form's rows: the derived prices worked out from a row's inputs,
// and the minimum price asked of the exchange in the address-deal stage.
class LotPrices {
public:
    // Messages are shown over `owner`.
    LotPrices(QWidget& owner, LotRowsModel& rows, LotTreeView& view, const SessionState& session,
        Tdata_Mod& data, int bidType);

    // Works out the row's derived prices (the focused row's when `row` is invalid).
    void setPrices(const QModelIndex& row = {});
    // Asks the minimum admissible price for every row of the focused lot; a start price below it is
    // replaced, and the user told.
    void SetAddrQuotaPrice();
    // The start price was replaced by the minimum and the user not yet told.
    bool priceWasChanged() const { return iPriceWasChanged != 0; }

private:
    bool GetAddrQuotaPrice(const QModelIndex& row);

    QWidget& m_owner;
    LotRowsModel& m_rows;
    LotTreeView& m_view;
    const SessionState& m_session;
    Tdata_Mod& m_data;
    int bid_type;
    int iPriceWasChanged = 0;
};
