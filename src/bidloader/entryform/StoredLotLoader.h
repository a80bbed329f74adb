#pragma once

#include <QString>

class LotPrices;
class LotRecords;
class LotRowsModel;
class LotTreeView;
class MainWindowRequests;
class QWidget;
class Tdata_Mod;
struct SessionState;

// Takes a lot stored at the exchange into the bid-entry form as a new local lot: its rows, its
// records (the payment terms) and its consignees.
class StoredLotLoader {
public:
    // Messages are shown over `owner`.
    StoredLotLoader(QWidget& owner, LotRowsModel& rows, LotTreeView& view, LotRecords& records,
        LotPrices& prices, const SessionState& session, MainWindowRequests& mainWindow, Tdata_Mod& data);

    // sFromOff is empty for a lot of a current session. The whole answer is checked first: a lot the
    // form cannot hold, or a second lot in the address-deal stage, is refused with a message and the
    // form stays as it was. False then.
    bool GetDBEditLot(
        const QString& sIdGood, const QString& sAddGood, const QString& sIsMyLot, const QString& sFromOff);

private:
    QWidget& m_owner;
    LotRowsModel& m_rows;
    LotTreeView& m_view;
    LotRecords& m_records;
    LotPrices& m_prices;
    const SessionState& m_session;
    MainWindowRequests& m_mainWindow;
    Tdata_Mod& m_data;
};
