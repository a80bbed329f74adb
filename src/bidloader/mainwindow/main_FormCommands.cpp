// The main window's commands on the bids of the views: deleting a lot, the search over all sessions,
// the quota start prices and the consignees of a viewed lot.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/CargoInfo.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/gui/MessageBox.h"

#include <QTabWidget>

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

void Tmain_Form::tool_del_TBClick()
{
    if (m_activePage == PageEdit && m_goodsGroups->chosenName().isEmpty())
        return;
    if (m_activePage == PageCurrentBids)
        deleteViewedLot();
    else
        m_editCommands->deleteFocusedFormRow();
}

void Tmain_Form::deleteViewedLot()
{
    if (!m_views->currentBids())
        return;
    if (m_session.iMyBidIsSelected == 0) {
        MessageBox::show(this,
            QStringLiteral("Удаление заявки в режиме просмотра,отличном от \"Мои заявки\", невозможно!"));
        return;
    }
    const MsgResult answer = MessageBox::show(this,
        QStringLiteral("Вы действительно хотите удалить выбранный Вами лот из торговой системы?"),
        QStringLiteral("Подтверждение удаления лота"), MsgIcon::None, MsgButtons::YesNo);
    if (answer != MsgResult::Yes)
        return;
    // A failure of the request ends the command here: the view shows what it showed.
    const bool deleted = m_views->currentBids()->DelDBLot(m_session.id_trader);
    // The next lot takes the focus of a deleted lot; a lot that stays keeps it, and when it has gone
    // all the same the next lot takes it.
    const int focused = m_views->currentBids()->focusedGood();
    int iIdGood = -1;
    m_views->currentBids()->GetFocusBeforeDel(iIdGood);
    tool_seek_TBClick();
    m_views->currentBids()->SetFocusAfterDel(iIdGood);
    if (!deleted)
        m_views->currentBids()->SetFocusAfterDel(focused);
    m_views->recheckDepositButton();
}

void Tmain_Form::seek_in_session_TBClick()
{
    if (!seekOverSess_Form)
        return;
    seekOverSess_Form->show();
    seekOverSess_Form->raise();
    seekOverSess_Form->activateWindow();
}

void Tmain_Form::btnFirmsCargoTBClick()
{
    switch (m_activePage) {
    case PageCurrentBids:
        if (m_views->currentBids())
            showViewedConsignees(*m_views->currentBids(), QString(), m_session.iMyBidIsSelected == 1);
        break;
    case PageArchive:
        if (m_views->archive())
            showViewedConsignees(
                *m_views->archive(), QStringLiteral("YES"), m_session.iMyBidIsSelectedArch == 1);
        break;
    default: m_editCommands->editConsigneesOfFocusedLot(); break;
    }
}

void Tmain_Form::showViewedConsignees(const TUniView& view, const QString& sFromOff, bool ownBids)
{
    const int idGood = view.focusedGood();
    if (idGood < 0)
        return;
    if (!CargoInf)
        CargoInf = new TCargoInf(this);
    CargoInf->showLot(m_data, idGood, m_session.id_trader, sFromOff, ownBids);
}
