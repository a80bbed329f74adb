// What the main window does when a session or a goods group is chosen: the views of the session, the
// deposit button's check, the header's clients, and the bid-entry form of each goods group.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/PageCommandRules.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/PlainToolTip.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

using namespace mainform;

namespace {

constexpr int kCurrentBidsBidType = 11;
constexpr int kViewsMarketType = 1;
constexpr int kViewsClientGrid = 0;
constexpr int kSellingNaprav = 2;

} // namespace

void Tmain_Form::connectSessionControls()
{
    const auto guarded = [this](void (Tmain_Form::*handler)()) {
        return [this, handler] { runGuarded([&] { (this->*handler)(); }); };
    };
    connect(m_sessionChoice, &SessionChoice::choiceChanging, this, [this] {
        if (first_TS->count() > 0) {
            m_goodsGroups->clearPanel();
            if (MultySessionsForm)
                MultySessionsForm->ReloadSessions();
        }
    });
    // Raised from the session look-up's handlers, which are guarded there.
    connect(
        m_sessionChoice, &SessionChoice::choiceCleared, this, [this] { cxPageControl1->setEnabled(false); });
    connect(m_sessionChoice, &SessionChoice::sessionChosen, this, &Tmain_Form::takeChosenSession);
    connect(
        m_goodsGroups, &GoodsGroupChoice::closeUp, this, guarded(&Tmain_Form::cbGoodsGroupPropertiesCloseUp));
}

void Tmain_Form::takeChosenSession()
{
    enableCommand({ commands.tool_edit_TB, commands.editMenuItem }, false);
    enableCommand({ commands.tool_seek_TB, commands.seekMenuItem }, true);
    cxPageControl1->setEnabled(true);
    if (m_session.firm_is_broker)
        m_clientHeader->LoadBrokerClients();
    m_sessionChoice->holdChoice();
    m_views->replaceViews();
    first_TS->followSession();
    enableCommand({ commands.set_start_price_TB }, false);
    m_clientHeader->headerGrid()->allowChoices();
    if (m_session.inAddressDealStage() && m_activePage == PageEdit)
        enableCommand({ commands.set_start_price_TB }, true);
}

TUniView* Tmain_Form::makeCurrentBidsView()
{
    return new TUniView(kCurrentBidsBidType, kViewsMarketType, kViewsClientGrid, m_windowContext);
}

TUniArchView* Tmain_Form::makeArchiveView()
{
    return new TUniArchView(kCurrentBidsBidType, kViewsMarketType, kViewsClientGrid, m_windowContext);
}

void Tmain_Form::CheckDepositButton()
{
    if (!m_views->currentBids())
        return;
    int show = 0;
    m_data.GetDepositInfoBtnShow(m_session.id_session, m_session.id_trader, m_session.id_firm, show);
    m_views->currentBids()->deposit().offerButton(show > 0);
}

void Tmain_Form::sessSelect(
    int iIdNaprav, int iIdSession, const QString& sNameGood, const QString& /*sNameSession*/)
{
    m_sessionChoice->chooseSession(iIdSession);

    if (!m_views->currentBids())
        return;
    m_views->currentBids()->showGoodsOfDirection(
        iIdNaprav == kSellingNaprav ? QStringLiteral("продажа") : QStringLiteral("покупка"), sNameGood);
    tool_seek_TBClick();
}

void Tmain_Form::cbGoodsGroupPropertiesCloseUp()
{
    const int code = m_goodsGroups->takeChoice();
    if (code == -1) {
        enableCommand({ commands.packet_TB }, false);
        if (MultySessionsForm)
            MultySessionsForm->HideAndClearLog();
        return;
    }
    if (code == first_TS->goodsGroupOnShow())
        return;
    showFormOfChosenGroup(code);
    m_pages->setEditCommandState();
    enableCommand({ commands.tool_seek_TB, commands.seekMenuItem }, false);
    enableCommand({ commands.tool_add_TB, commands.addMenuItem }, true);
    m_goodsGroups->holdChoice(true);
    m_editCommands->setBtnFirmCargoUniForm();
    first_TS->followSession();
}

void Tmain_Form::showFormOfChosenGroup(int code)
{
    try {
        first_TS->ShowGoodsGroupForm(code);
    } catch (...) {
        // The form on show stays on show: the goods group chosen is again the one it belongs to.
        m_goodsGroups->showGroupOf(first_TS->goodsGroupOnShow());
        throw;
    }
}

TUniForm* Tmain_Form::makeGoodsGroupForm(int code)
{
    return new TUniForm(
        code, m_session.id_type_market, 1, m_windowContext, m_editCommands->consigneeStore(), first_TS);
}
