#pragma once

#include "bidloader/look/DropDownCombo.h"
#include "bidloader/mainwindow/ExchangeConnect.h"
#include "bidloader/mainwindow/MainCommands.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class ClientHeader;
class ConsigneeStore;
class GoodsGroupChoice;
class GoodsGroupForms;
class QComboBox;
class QLabel;
class QTabWidget;
class SessionChoice;
class TCargoInf;
class TMultySessionsForm;
class TUniArchView;
class TUniForm;
class TUniView;
class Tdata_Mod;
class TfirmsCargo;
class TseekOverSess_Form;

// The main window: tool bar and menu, the header grid of trader, firm and broker's client, the
// session panel and the pages of current bids, archive and bid entry. It writes the session state of
// the window set, which the bid-entry forms and views read; they ask it for what they need through
// MainWindowRequests.
class Tmain_Form : public QMainWindow, public MainWindowRequests {
    Q_OBJECT
public:
    // Pages of cxPageControl1, in order.
    enum Page { PageCurrentBids = 0, PageArchive = 1, PageEdit = 2 };
    // The layout the connect tool button switches to.
    static QString russianLayout() { return QStringLiteral("00000419"); }

    // A window of the program's window set: it keeps the set's session state up to date, asks the
    // exchange through the set's data module, and its connect command reads the connection
    // settings from that program ini file.
    Tmain_Form(
        SessionState& session, Tdata_Mod& data, const QString& programIniFile, QWidget* parent = nullptr);
    ~Tmain_Form() override;

    // What the other windows read of the signed-in user, the chosen session and the chosen client.
    const SessionState& session() const { return m_session; }

    // What the window shows, as the other windows read it.
    // Goods-group code of the bid-entry form on show; 0 before the first one.
    int goodsGroupOnShow() const { return current_form; }
    // The bid-entry forms the goods-group choice has made: one per goods group chosen.
    GoodsGroupForms& bidEntryForms() { return *first_TS; }
    // Whether the header shows the client columns: a broker acting for the client chosen there.
    bool clientColumnsShown() const { return m_session.clientColumnsShown(); }

    // The batch-send and search windows of the window set, which the page and session rules hide
    // and reload. A window without them has none to hide.
    void attachCommandWindows(TMultySessionsForm& batchSend, TseekOverSess_Form& search);
    // The window set's consignee window, which the consignee command shows for a lot of the edit
    // page (given as the way to it: the set makes it when first asked), and the store of the lots'
    // consignees, which the bid-entry forms send with their lots and a stored lot's loading fills.
    // A window without them offers no consignees.
    void attachConsigneeWindow(std::function<TfirmsCargo&()> consignees, ConsigneeStore& store)
    {
        firmsCargo = std::move(consignees);
        m_consigneeStore = &store;
    }

    // The batch send of the window: the marked lots of the bid-entry form on show sent to session
    // viIdSession (the chosen session for -1), each lot's line given to AddPacketLog; returns the
    // totals line, empty when nothing could be sent.
    QString SendBidsPacketMain(int viIdSession, const std::function<void(const QString&)>& AddPacketLog);

    // The bid-entry form of current_form, or none.
    TUniForm* getUniFormObj() const;
    // Releases the view's deposit button when it is down.
    void resetDepositBtn();

    // Command states shared with the session and goods-group choice.
    void setEditCommandState();

    // Chooses the session and shows the bids of that goods name in the current-bids view: the
    // search window's jump. iIdNaprav 2 is selling, anything else buying.
    void sessSelect(int iIdNaprav, int iIdSession, const QString& sNameGood, const QString& sNameSession);
    // The goods-group choice of the edit page.
    GoodsGroupChoice& goodsGroupChoice() { return *m_goodsGroups; }
    // What the bid-entry forms and the views ask of the main window.
    void showBidsCount(int count) override;
    void showConsigneesCommand(bool shown) override;
    void showLotsMarked(bool anyMarked) override;
    void showEntryFormMarks(bool anyMarked) override;
    void noLotsLeft() override;
    void addressDealRowDeleted() override;
    void copyStoredLotConsignees(
        int storedLotId, int localLot, const QString& unitName, bool fromArchive) override;
    void ApplyEditLotClient(const StoredLotClient& lot) override;
    void ShowGoodsGroupForm(int code);
    void CreateGoodsGroupForm(int code);
    // The consignees button follows the bid-entry form on show.
    void setBtnFirmCargoUniForm();

    // The header of trader, firm and broker's client.
    ClientHeader& clientHeader() { return *m_clientHeader; }

protected:
    // Whether the exchange offers the deposit button for the chosen session.
    virtual void CheckDepositButton();
    // The refresh command of the views.
    virtual void tool_seek_TBClick();
    // The views a newly chosen session gets and the bid-entry form of a goods group chosen for the
    // first time; the window places them on their pages.
    virtual TUniView* makeCurrentBidsView();
    virtual TUniArchView* makeArchiveView();
    virtual TUniForm* makeGoodsGroupForm(int code);
    // What the window hands the forms and views it makes.
    const WindowContext& windowContext() const { return m_windowContext; }
    // A bid was sent in the session of that number: the current-bids page lists it when shown next.
    void noteSentBid(const QString& sessionNumber) { sSaveForSession = sessionNumber; }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Commands: tool buttons and menu items.
    MainCommands commands;

    // Header grid.
    ClientHeader* m_clientHeader = nullptr;

    // Session panel.
    SessionChoice* m_sessionChoice = nullptr;

    // Pages.
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* First = nullptr;
    QWidget* Second = nullptr;
    QWidget* Third = nullptr;
    GoodsGroupChoice* m_goodsGroups = nullptr;
    QTabWidget* editPageControl = nullptr; // tabs hidden
    GoodsGroupForms* first_TS = nullptr; // hosts the bid-entry forms

    // Commands.
    void tool_connect_TBClick();
    // Shows the exchange's notices again, at any time after connecting.
    void tbNoticeClick();
    // The consignees of the focused lot of the bid-entry form on show.
    void editConsigneesOfFocusedLot();
    // Adds a lot, or a position of the focused position's lot, to the bid-entry form on show.
    void tool_add_TBClick();
    // Deletes the focused row of the bid-entry form on show.
    void deleteFocusedFormRow();
    // Takes the focused lot of the current-bids or the archive view into the bid-entry form of its
    // goods group, on the edit page, as a new local lot.
    void tool_edit_TBClick();
    // Shows the goods group of that code in both goods-group lists and its bid-entry form.
    void showGoodsGroupOfCode(const QString& code);
    void setViewCommandState();
    // Deleting: the focused lot of the current-bids view from the trading system, or the focused row
    // of the bid-entry form on any other page.
    void tool_del_TBClick();
    void deleteViewedLot();
    // Shows the search over all sessions, without modality.
    void seek_in_session_TBClick();
    // Sends the focused lot of the bid-entry form on show to the chosen session.
    void tool_send_TBClick();
    // Shows the batch-send window with an empty log.
    void packet_TBClick();
    // Fills the start prices of the quota lots of the form on show with their minimum.
    void set_start_price_TBClick();
    // The consignees of the focused lot: of the current-bids or the archive view, or of the
    // bid-entry form on show.
    void btnFirmsCargoTBClick();
    void showViewedConsignees(const TUniView& view, const QString& sFromOff, bool ownBids);
    // Asks the exchange again whether it offers the deposit button, as for a new view.
    void recheckDepositButton();

    // The connect sequence, then the firm header: true when signed in with both channels pointed at
    // the exchange; false when the program was asked to end. Throws CommandAborted when it ends the
    // connect command early.
    bool ConnectToExchange();
    // The connect command: the sequence, then the pages shown and connecting disabled; false when
    // the sequence did not connect.
    bool connectAndShowPages();

    // A session was chosen: the views, header and forms follow it. Goods-group combo.
    void takeChosenSession();
    void cbGoodsGroupPropertiesCloseUp();
    // Shows the form of the goods group just chosen; when it cannot be made, the form on show stays
    // and the goods-group combo and panel name its group again.
    void showFormOfChosenGroup(int code);

    QWidget* buildHeaderGrid();
    QWidget* buildPageControl();
    QWidget* buildEditPage();
    void connectCommand(QAction* action, void (Tmain_Form::*handler)());
    void connectCommands();

    void FormCreate();
    void FormClose();
    void pageChanged(int index);
    void cxPageControl1PageChanging(int newPage);
    void cxPageControl1Change();
    void showingCurrentBids();
    void showingArchive();
    void showingEditPage();
    void connectSessionControls();
    // The consignees button follows the finance source of the focused row of the form on show.
    void followFinanceSourceOfFocusedRow();
    void replaceViews();
    QList<TUniView*> existingViews() const;

    // The window's own state.
    int current_form = 0; // goods-group code of the bid-entry form on show; 0 before the first one

    // State of the window's own rules, written by the session and goods-group choice and the
    // commands.
    TUniView* UniView = nullptr;
    TUniArchView* UniArchView = nullptr;
    QString sSaveForSession; // session number after a send, until the next refresh of the view

    // The window set's batch-send and search windows; none until attached.
    TMultySessionsForm* MultySessionsForm = nullptr;
    TseekOverSess_Form* seekOverSess_Form = nullptr;
    std::function<TfirmsCargo&()> firmsCargo;
    ConsigneeStore* m_consigneeStore = nullptr;
    // The consignees of a viewed lot, made on the first use of the consignees command.
    TCargoInf* CargoInf = nullptr;

    // The page the rules treat as active. While the page-change rules run it is still the page
    // being left.
    int m_activePage = PageCurrentBids;
    SessionState& m_session;
    Tdata_Mod& m_data;
    // What the window hands the forms and views it makes.
    WindowContext m_windowContext { m_session, *this, m_data };
    ExchangeConnect m_exchangeConnect;
    QString LKL; // keyboard layout active before the connect tool button switched it
};
