#pragma once

#include <QObject>
#include <QVariant>

class BrokerHeaderGrid;
class QAction;
class QWidget;
class Tdata_Mod;
struct SessionState;
struct StoredLotClient;

// The main window's header of trader, firm, broker's client, agreement type and firm branch: the
// firm shown after sign-in, the client list, the client choice with its agreement rule, the branch
// list, the client columns shown and hidden by the client command, and a stored lot's client taken
// over. What it chooses is written into the session state.
class ClientHeader : public QObject {
    Q_OBJECT
public:
    // The header grid is made in `panel`; the client command is its tool button and menu item.
    ClientHeader(SessionState& session, Tdata_Mod& data, QWidget* panel, QAction* clientShowTool,
        QAction* clientShowMenu);

    BrokerHeaderGrid* headerGrid() const { return cxGrid1; }

    // After sign-in: the firm header of the signed-in trader read, its names and whether the firm is
    // a broker written into the session state, the trader and the firm shown, the firm's branches
    // offered.
    void readFirmHeader();
    // The clients a broker may act for, offered once a session is chosen.
    void LoadBrokerClients();
    // The firm branches of the broker's client, or of the firm when the broker's clients are not
    // offered.
    void GetFirmBranchData();
    // A stored lot was loaded in the address-deal stage: its client and branch, when the firm may
    // act for them, become the header's, and the header fits the cells it then holds.
    void ApplyEditLotClient(const StoredLotClient& lot);
    // A row was deleted in the address-deal stage: the client columns are switched over.
    void addressDealRowDeleted();

signals:
    // The user chose a client.
    void clientChosen();

private:
    // The client command: shows or hides the client columns.
    void broker_client_show();
    void ClientComboBoxPropertiesInitPopup();
    // text and row are the chosen item of the client list.
    void ClientComboBoxPropertiesCloseUp(const QString& text, int row);
    void FirmBranchComboBoxPropertiesCloseUp(const QString& text);
    void takeOverStoredLotClient(const StoredLotClient& lot);
    void takeOverStoredLotBranch(int client, const QVariant& branch);
    // The branch of a stored lot cannot be taken over: the user is told, the branch column goes.
    void refuseStoredLotBranch();
    // The trader and the firm of the firm header just read, then the firm's branches.
    void FillFirmHeader();

    SessionState& m_session;
    Tdata_Mod& m_data;
    QWidget* m_panel = nullptr; // the owner of the boxes
    BrokerHeaderGrid* cxGrid1 = nullptr;
    QAction* client_show_TB = nullptr;
    QAction* client_show = nullptr;
};
