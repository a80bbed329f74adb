#pragma once

#include "bidloader/look/DropDownCombo.h"
#include "bidloader/mainwindow/ExchangeConnect.h"
#include "bidloader/mainwindow/MainCommands.h"
#include "bidloader/mainwindow/MainWindowIntents.h"
#include "bidloader/mainwindow/PageCommandRules.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class ChoiceFollowing;
class ClientHeader;
class ConsigneeStore;
class EditPageCommands;
class GoodsGroupChoice;
class GoodsGroupForms;
class QComboBox;
class QLabel;
class QTabWidget;
class SessionChoice;
class SessionViews;
class TMultySessionsForm;
class TUniArchView;
class TUniForm;
class TUniView;
class Tdata_Mod;
class TseekOverSess_Form;

// The main window: tool bar and menu, the header grid of trader, firm and broker's client, the
// session panel and the pages of current bids, archive and bid entry. It writes the session state of
// the window set, which the bid-entry forms and views read; they ask it for what they need through
// MainWindowIntents.
class Tmain_Form : public QMainWindow {
    Q_OBJECT
public:
    // Pages of cxPageControl1, in order.
    using enum MainPage;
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

    // The bid-entry forms the goods-group choice has made: one per goods group chosen, one on show.
    GoodsGroupForms& bidEntryForms() { return *first_TS; }

    // The batch-send and search windows of the window set, which the page and session rules hide
    // and reload. A window without them has none to hide.
    void attachCommandWindows(TMultySessionsForm& batchSend, TseekOverSess_Form& search);
    // The commands on the bid-entry form on show; the window set attaches its consignee window
    // there and sends its batches from there.
    EditPageCommands& editCommands() { return *m_editCommands; }

    // The views of the chosen session: current bids and archive.
    SessionViews& views() { return *m_views; }

    // What the commands offer on each page; the edit page's states are shared with the session and
    // goods-group choice.
    PageCommandRules& pageRules() { return *m_pages; }

    // Chooses the session and shows the bids of that goods name in the current-bids view: the
    // search window's jump. iIdNaprav 2 is selling, anything else buying.
    void sessSelect(int iIdNaprav, int iIdSession, const QString& sNameGood, const QString& sNameSession);
    // The goods-group choice of the edit page.
    GoodsGroupChoice& goodsGroupChoice() { return *m_goodsGroups; }

    // What the window hands the forms and views it makes.
    const WindowContext& windowContext() const { return m_windowContext; }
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
    GoodsGroupChoice* m_goodsGroups = nullptr;
    GoodsGroupForms* first_TS = nullptr; // hosts the bid-entry forms

    // Commands.
    void tool_connect_TBClick();
    // Shows the exchange's notices again, at any time after connecting.
    void tbNoticeClick();
    // Adds a lot, or a position of the focused position's lot, to the bid-entry form on show.
    void tool_add_TBClick();
    // Takes the focused lot of the current-bids or the archive view into the bid-entry form of its
    // goods group, on the edit page, as a new local lot.
    void tool_edit_TBClick();
    // Deleting: the focused lot of the current-bids view from the trading system, or the focused row
    // of the bid-entry form on any other page.
    void tool_del_TBClick();
    // The consignees of the focused lot: of the current-bids or the archive view, or of the
    // bid-entry form on show.
    void btnFirmsCargoTBClick();

    // The connect sequence, then the firm header, the pages shown and connecting disabled: true when
    // signed in with both channels pointed at the exchange; false when the program was asked to end. Throws
    // CommandAborted when it ends the connect command early.
    bool ConnectToExchange();

    QWidget* buildHeaderGrid();
    QWidget* buildPageControl();
    void connectCommands();

    void FormCreate();
    void FormClose();

    // State of the window's own rules, written by the session and goods-group choice and the
    // commands.
    std::unique_ptr<SessionViews> m_views;
    std::unique_ptr<PageCommandRules> m_pages;

    // The window set's search window; none until attached.
    TseekOverSess_Form* seekOverSess_Form = nullptr;
    std::unique_ptr<EditPageCommands> m_editCommands;
    // After the parts it drives, so that it stops following the choice before they go.
    std::unique_ptr<ChoiceFollowing> m_following;

    // The page the rules treat as active. While the page-change rules run it is still the page
    // being left.
    int m_activePage = PageCurrentBids;
    SessionState& m_session;
    Tdata_Mod& m_data;
    // What the window hands the forms and views it makes.
    // What those forms and views ask of the window, carried out by its parts.
    MainWindowIntents m_intents;
    WindowContext m_windowContext { m_session, m_intents, m_data };
    ExchangeConnect m_exchangeConnect;
    QString LKL; // keyboard layout active before the connect tool button switched it
};
