/*
 * Builds the main window, wires its commands and passes events on to the parts that carry them
 * out. The constructor makes the panels first, then the rule objects that hold references to them,
 * then the connections, and sets the start state last. Page changes run in two steps around the
 * update of m_activePage, which the command handlers use to choose between a viewed lot and the
 * entry form. Connecting from the tool button switches the keyboard layout, and closing the window
 * restores it and frees the entry forms.
 */
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/main_FormRules.h"

#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/ChoiceFollowing.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/HelpCommands.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/PageCommandRules.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/views/UUniView.h"
#include "platform/FormatSettings.h"
#include "platform/KeyboardLayout.h"
#include "platform/gui/InterfaceFont.h"

#include <QAction>
#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace mainform;

Tmain_Form::Tmain_Form(SessionState& session, Tdata_Mod& data, const QString& programIniFile, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_data(data)
    , m_exchangeConnect(session, data, programIniFile, this)
{
    setObjectName(QStringLiteral("main_Form"));
    setWindowTitle(QStringLiteral("Секция сельхозпродукции. Квартон"));
    setMinimumSize(1024, 768);
    setFont(platform::interfaceFont(8));

    commands = MainCommands(*this);
    // The panels are made inside the window, so that they are measured in its font alone.
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildHeaderGrid());
    // The header grid, session panel and page control have to be built before the rule objects
    // below, which dereference the pointers to these parts.
    m_sessionChoice = new SessionChoice(m_session, m_data, central);
    layout->addWidget(m_sessionChoice);
    layout->addWidget(buildPageControl(), 1);
    layout->addStretch(0); // keeps the panels at the top while the page control is hidden
    m_pages = std::make_unique<PageCommandRules>(commands, m_session, *m_sessionChoice, *m_views, *first_TS,
        *m_goodsGroups,
        PageCommandRules::Hooks { [this] { tool_seek_TBClick(); }, [this] { CheckDepositButton(); },
            [this] { return m_views->bidSentSinceRefresh(); } });
    // The maker is stored and called later through this, so a derived window's makeGoodsGroupForm
    // is the one used.
    first_TS->setFormMaker([this](int code) { return makeGoodsGroupForm(code); });
    // After a send the session number is noted in the views, which makes their next refresh reload
    // the current bids whatever page is shown.
    m_editCommands = std::make_unique<EditPageCommands>(m_session, m_data, *first_TS, commands, this,
        [this] { m_views->noteSentBid(m_session.sessionNumberText()); });

    connectCommands();
    // showingPage runs while m_activePage still names the page being left, and pageShown runs once
    // it names the new one. Moving the assignment would give one of the two rules the wrong page.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        PaintLock lock(this);
        runGuarded([&] { m_pages->showingPage(index); });
        m_activePage = index;
        runGuarded([&] { m_pages->pageShown(index); });
    });
    // The active page is handed over as a function, so the follower reads its value at the moment
    // of use and not the one at construction.
    m_following = std::make_unique<ChoiceFollowing>(
        ChoiceFollowing::Parts { commands, m_session, *m_sessionChoice, *m_goodsGroups, *first_TS,
            *m_clientHeader, *m_views, *m_pages, *m_editCommands, *cxPageControl1,
            [this] { return m_activePage; } },
        nullptr);
    m_intents.attach({ *m_goodsGroups, *commands.btnFirmsCargoTB, *m_editCommands, *m_clientHeader });
    // The finance source depends on the client, but there is a focused row to follow only once a
    // goods group is chosen.
    connect(m_clientHeader, &ClientHeader::clientChosen, this, [this] {
        if (!m_goodsGroups->chosenName().isEmpty())
            m_editCommands->followFinanceSourceOfFocusedRow();
    });

    FormCreate();
}

// Defined here because the header only forward-declares types held by unique_ptr, and destroying
// them needs their full definitions.
Tmain_Form::~Tmain_Form() = default;

void Tmain_Form::attachCommandWindows(TMultySessionsForm& batchSend, TseekOverSess_Form& search)
{
    // Until this is set, the search command finds a null pointer and does nothing.
    seekOverSess_Form = &search;
    m_pages->attachCommandWindows(batchSend, search);
    m_editCommands->attachBatchSend(batchSend);
    m_following->attachBatchSend(batchSend);
}

void Tmain_Form::connectCommands()
{
    // A tool button and its menu item share one handler. Calling through the member pointer still
    // reaches an override of a virtual handler such as tool_seek_TBClick.
    const auto connectCommand = [this](QAction* action, void (Tmain_Form::*handler)()) {
        onCommand(action, this, [this, handler] { (this->*handler)(); });
    };
    connectCommand(commands.tool_connect_TB, &Tmain_Form::tool_connect_TBClick);
    // The menu item connects without touching the keyboard layout; only the tool button's handler
    // switches it.
    onCommand(commands.Connect_DB, this, [this] { ConnectToExchange(); });
    connectCommand(commands.tbNotice, &Tmain_Form::tbNoticeClick);
    onCommand(commands.helpMenuItem, this, [this] { showProgramHelp(this); });
    onCommand(commands.aboutMenuItem, this, [this] { showProgramVersion(this); });
    connectCommand(commands.tool_seek_TB, &Tmain_Form::tool_seek_TBClick);
    connectCommand(commands.btnFirmsCargoTB, &Tmain_Form::btnFirmsCargoTBClick);
    connectCommand(commands.seekMenuItem, &Tmain_Form::tool_seek_TBClick);
    connectCommand(commands.tool_add_TB, &Tmain_Form::tool_add_TBClick);
    connectCommand(commands.addMenuItem, &Tmain_Form::tool_add_TBClick);
    connectCommand(commands.tool_edit_TB, &Tmain_Form::tool_edit_TBClick);
    connectCommand(commands.editMenuItem, &Tmain_Form::tool_edit_TBClick);
    connectCommand(commands.tool_del_TB, &Tmain_Form::tool_del_TBClick);
    connectCommand(commands.deleteMenuItem, &Tmain_Form::tool_del_TBClick);
    // The search over all sessions, without modality.
    onCommand(commands.seek_in_session_TB, this, [this] {
        if (!seekOverSess_Form)
            return;
        seekOverSess_Form->show();
        seekOverSess_Form->raise();
        seekOverSess_Form->activateWindow();
    });
    const auto onEditCommand = [this](QAction* action, void (EditPageCommands::*handler)()) {
        onCommand(action, this, [this, handler] { ((*m_editCommands).*handler)(); });
    };
    onEditCommand(commands.set_start_price_TB, &EditPageCommands::set_start_price_TBClick);
    onEditCommand(commands.tool_send_TB, &EditPageCommands::tool_send_TBClick);
    onEditCommand(commands.tool_send, &EditPageCommands::tool_send_TBClick);
    onEditCommand(commands.packet_TB, &EditPageCommands::packet_TBClick);
    // Leaving by the menu goes through closeEvent, so FormClose runs as it does for the window's
    // close button.
    connect(commands.exitMenuItem, &QAction::triggered, this, &QWidget::close);
}

void Tmain_Form::FormCreate()
{
    m_session.show_client_combo = 0;
    m_session.iMyBidIsSelected = 0;
    m_pages->setStartCommandState();

    // These settings are global to the program: with them 12.5 is written as 12,5 wherever the
    // shared formats are used.
    platform::FormatSettings& formats = platform::FormatSettings::global();
    formats.decimalSeparator = QLatin1Char(',');
    formats.shortDateFormat = QStringLiteral("dd.MM.yyyy");

    // Hiding and disabling are separate states: ConnectToExchange calls show() but does not itself
    // enable the control.
    cxPageControl1->hide();
    cxPageControl1->setEnabled(false);
}

void Tmain_Form::FormClose()
{
    // LKL is empty unless the connect tool button switched the layout, so otherwise the user's
    // layout is left alone.
    if (!LKL.isEmpty())
        platform::KeyboardLayout::activate(LKL);
    first_TS->freeForms();
}

void Tmain_Form::tool_seek_TBClick()
{
    // The page comes from the control and not from m_activePage. During a page change the control
    // already gives the new index, so a refresh run by the page rules loads the page being opened.
    m_views->refresh(cxPageControl1->currentIndex());
}

void Tmain_Form::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void Tmain_Form::tool_connect_TBClick()
{
    if (!ConnectToExchange())
        return;
    enableCommand({ commands.tool_connect_TB, commands.Connect_DB }, false);
    // The name is saved before the switch; read afterwards, it would be the Russian layout and
    // closing would restore nothing. A failed connect leaves both the name and the layout
    // untouched.
    LKL = platform::KeyboardLayout::activeName();
    platform::KeyboardLayout::activate(russianLayout());
}

void Tmain_Form::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The constructor's setFont and setWindowTitle also send change events, before m_views exists.
    // Returning here keeps them away from it.
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    // Going from minimized to maximized only realigns the panels. Going from maximized to normal
    // resets the tree sizes, and going from maximized to minimized does neither.
    if (now.testFlag(Qt::WindowMaximized) && !before.testFlag(Qt::WindowMaximized)) {
        for (TUniView* view : m_views->existingViews())
            view->realignPanels();
    } else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized))
        && (before & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        for (TUniView* view : m_views->existingViews())
            view->resetTreeSizes();
    }
}

void Tmain_Form::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    for (TUniView* view : m_views->existingViews())
        view->realignPanels();
}
