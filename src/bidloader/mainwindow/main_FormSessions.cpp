// What the main window makes for a chosen session and goods group: the views of the session, the
// deposit button's check, and the bid-entry form of each goods group; and the search window's jump.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"

namespace {

constexpr int kCurrentBidsBidType = 11;
constexpr int kViewsMarketType = 1;
constexpr int kViewsClientGrid = 0;
constexpr int kSellingNaprav = 2;

} // namespace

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

TUniForm* Tmain_Form::makeGoodsGroupForm(int code)
{
    return new TUniForm(
        code, m_session.id_type_market, 1, m_windowContext, m_editCommands->consigneeStore(), first_TS);
}
