#pragma once

#include "bidloader/entryform/LotWireForm.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class ConsigneeStore;
class LotRecords;
class LotRowsModel;
class LotTreeView;
class MainWindowRequests;
class QWidget;
class Tdata_Mod;
struct ServiceColumnValues;
struct SessionState;

// Sends the lots of the bid-entry form to the exchange: the focused lot after the user's
// confirmation, or every marked lot to a session of the batch send. A lot travels as its rows with
// the service columns written (whose trader, firm, client and session it is), its payment terms
// and its consignees.
class LotSender {
public:
    // What became of one lot sent to the exchange.
    struct SendOutcome {
        // Unanswered: the lot went out whole and no answer came, so it may be on the exchange.
        enum Kind { Accepted, Refused, Failed, Unanswered };
        Kind kind = Failed;
        QString ErrorMes; // the exchange's reason when it refused the lot
        QString StrGZ; // what the exchange says of an accepted lot
        // The text the user reads of it.
        QString message() const;
    };

    // The lots take their consignees from `consignees`; without a store they carry none. Messages
    // are shown over `owner`.
    LotSender(QWidget& owner, LotRowsModel& rows, LotTreeView& view, const LotRecords& records,
        const SessionState& session, const ConsigneeStore* consignees, MainWindowRequests& mainWindow,
        Tdata_Mod& data, int bidType, int typeMarket);

    // The market type the rows carry: the one chosen when the form last asked for a list.
    int typeMarket() const { return type_market; }
    void setTypeMarket(int typeMarket) { type_market = typeMarket; }

    // The lot's wire form for the form's columns.
    const LotWireForm& wireForm() const { return m_wire; }
    // Writes the service columns into the row.
    void SetServiceColumns(const QModelIndex& row);
    // The row as (field id, value) pairs in column order, the service columns written first.
    QStringList AppendRowData(const QModelIndex& row);

    // The send command: after the user's confirmation, the lot of the focused row goes to the
    // session now chosen and the outcome is shown.
    void SendBid();
    // Sends every marked lot to session viIdSession, one log line per lot, and returns the totals
    // line (lots left without an answer are counted apart, not as refused); the log first gets the
    // time. Returns an empty text at once without a mark column or without a row.
    QString SendBidsPacket(int viIdSession, const std::function<void(const QString&)>& AddPacketLog);
    // Sends the lot to that session through WriteLot. An accepted lot keeps the service columns it
    // was sent with; a refused, failed or unanswered one is left exactly as it was. Never throws.
    SendOutcome SendLotToSession(const QModelIndex& lot, int session);

private:
    // The columns a row's service values go into.
    enum Service {
        IdTrader,
        NameTrader,
        IdStatGroup,
        IdTypeMarket,
        NameSaler,
        IdSaler,
        NameClient,
        NameFClient,
        NumLot,
        IdSession,
        IdFirmBranch,
        ServiceCount
    };

    // The cells of a row's service columns, in the order of Service; a cell whose column the template
    // lacks is never read.
    using ServiceCells = std::array<UniCell, ServiceCount>;

    // The row's service cells as it goes to the exchange: the values of the session now chosen (the
    // row's own cells in a template without goods).
    ServiceCells serviceCells(const QModelIndex& row, const ServiceColumnValues& values) const;
    // Appends the row's pairs: its cells as the table holds them, the service columns as `service`
    // says; every cell unset for no row.
    void appendRowPairs(QStringList& pairs, const QModelIndex& row, const ServiceCells& service) const;
    // Writes the service cells into the row where they differ from its own.
    void writeServiceColumns(const QModelIndex& row, const ServiceCells& served);

    QWidget& m_owner;
    LotRowsModel& m_rows;
    LotTreeView& m_view;
    const LotRecords& m_records;
    const SessionState& m_session;
    const ConsigneeStore* m_consignees;
    MainWindowRequests& m_mainWindow;
    Tdata_Mod& m_data;
    int bid_type;
    int type_market;
    // The template's columns the sender writes, found once (a form's columns never change): each
    // service column's index (-1 when absent), those present in column order, and each column's
    // service (-1 for the user's columns).
    std::array<int, ServiceCount> m_service {};
    QList<int> m_serviceColumns;
    QList<int> m_serviceOfColumn;
    const LotWireForm m_wire;
    bool m_hasGoods = false; // service columns are written only in a template with "name_good"
    int m_goodsKeyColumn = -1; // "id_good": the key of a lot's payment terms and consignees
};
