#pragma once

#include <QString>

#include <functional>

class ConsigneeStore;
class GoodsGroupForms;
class QWidget;
class Tdata_Mod;
class TMultySessionsForm;
class TfirmsCargo;
struct MainCommands;
struct SessionState;

// The main window's commands on the bid-entry form on show: adding and deleting rows, sending one
// lot or the marked ones, the quota start prices and the consignees of the focused lot, and the
// consignees command following the focused row.
class EditPageCommands {
public:
    // window is where the boxes show; bidSent is told of each send.
    EditPageCommands(SessionState& session, Tdata_Mod& data, GoodsGroupForms& forms,
        const MainCommands& commands, QWidget* window, std::function<void()> bidSent);

    // The window set's consignee window (made when first asked) and the store of the lots'
    // consignees; without them no consignees are offered.
    void attachConsigneeWindow(std::function<TfirmsCargo&()> consignees, ConsigneeStore& store)
    {
        firmsCargo = std::move(consignees);
        m_consigneeStore = &store;
    }
    ConsigneeStore* consigneeStore() const { return m_consigneeStore; }
    // The window set's batch-send window; none until attached.
    void attachBatchSend(TMultySessionsForm& batchSend) { m_batchSend = &batchSend; }

    // Adds a lot, or a position of the focused position's lot.
    void tool_add_TBClick();
    // Deletes the focused row.
    void deleteFocusedFormRow();
    // Sends the focused lot to the chosen session.
    void tool_send_TBClick();
    // The batch send: the marked lots sent to session viIdSession (the chosen session for -1), each
    // lot's line given to AddPacketLog; returns the totals line, empty when nothing could be sent.
    QString SendBidsPacketMain(int viIdSession, const std::function<void(const QString&)>& AddPacketLog);
    // Shows the batch-send window with an empty log.
    void packet_TBClick();
    // Fills the start prices of the quota lots with their minimum.
    void set_start_price_TBClick();
    // The consignees of the focused lot.
    void editConsigneesOfFocusedLot();
    // A stored lot's consignees copied for the local lot it was loaded into.
    void copyStoredLotConsignees(int storedLotId, int localLot, const QString& unitName, bool fromArchive);
    // The consignees button follows the form on show.
    void setBtnFirmCargoUniForm();
    // The consignees button follows the finance source of the focused row.
    void followFinanceSourceOfFocusedRow();
    // The send commands as lots are marked for the batch send: in a view, on the form on show, or
    // when the form's last lot is gone.
    void showLotsMarked(bool anyMarked);
    void showEntryFormMarks(bool anyMarked);
    void noLotsLeft();

private:
    SessionState& m_session;
    Tdata_Mod& m_data;
    GoodsGroupForms& m_forms;
    const MainCommands& m_commands;
    QWidget* m_window;
    std::function<void()> m_bidSent;
    std::function<TfirmsCargo&()> firmsCargo;
    ConsigneeStore* m_consigneeStore = nullptr;
    TMultySessionsForm* m_batchSend = nullptr;
};
