/*
 * Keeps one current-bids view and one archive view for the chosen session and runs the window's
 * commands on them. Replacing the views deletes the old pair, lays the new ones out on their pages
 * and runs the deposit check. A refresh loads the view of the given page, then sets the commands
 * and the own-bids flags of the session state from what that view shows. Deleting a lot and
 * opening the consignees read those flags later, so they act on the state left by the last
 * refresh.
 */
#include "bidloader/mainwindow/SessionViews.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/CargoInfo.h"
#include "bidloader/mainwindow/MainCommands.h"
#include "bidloader/mainwindow/PageCommandRules.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/gui/MessageBox.h"

#include <QAction>
#include <QLayout>
#include <QWidget>

using namespace mainform;
using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

SessionViews::SessionViews(SessionState& session, Tdata_Mod& data, const MainCommands& commands,
    const SessionChoice& sessionChoice, QWidget& currentBidsPage, QWidget& archivePage, Makers makers)
    : m_session(session)
    , m_data(data)
    , m_commands(commands)
    , m_sessionChoice(sessionChoice)
    , m_currentBidsPage(currentBidsPage)
    , m_archivePage(archivePage)
    , m_makers(std::move(makers))
{
}

QList<TUniView*> SessionViews::existingViews() const
{
    // The list holds none, one or both of the views, so callers can loop over it before any
    // session is chosen.
    QList<TUniView*> views;
    if (UniView)
        views.append(UniView);
    if (UniArchView)
        views.append(UniArchView);
    return views;
}

void SessionViews::replaceViews()
{
    // Deleting a null pointer does nothing, so the first session takes the same path as later
    // ones. A deleted widget also leaves its page's layout, which then holds the new view alone.
    delete UniView;
    delete UniArchView;
    UniView = m_makers.currentBids();
    m_currentBidsPage.layout()->addWidget(UniView);
    UniView->deposit().awaitCheck();
    recheckDepositButton();

    UniArchView = m_makers.archive();
    m_archivePage.layout()->addWidget(UniArchView);
}

void SessionViews::recheckDepositButton()
{
    // UniView must exist here. The button is put into its checking state before the request and
    // released after it.
    UniView->deposit().startCheck();
    m_makers.checkDeposit();
    UniView->deposit().releaseButton();
}

void SessionViews::resetDepositBtn()
{
    if (UniView)
        UniView->deposit().releaseButton();
}

void SessionViews::refresh(int page)
{
    const OverrideCursor busy(Qt::BusyCursor);
    if (!m_sessionChoice.hasSessionNumber()) {
        platform::MessageBox::show(window(), QStringLiteral("Необходимо произвести выбор сессии!"));
        return;
    }
    // A sent bid makes the current-bids view reload even when another page is shown. With the
    // archive page active and a session number noted, both this block and the archive block run.
    if (UniView && (page == PageCurrentBids || !sSaveForSession.isEmpty())) {
        UniView->GetFirstPage(m_session.id_session, m_session.id_trader);
        UniView->CloseVg();
        // After a send the own-bids flag survives this reload; an ordinary refresh resets it and
        // lets the view kind below set it again.
        if (sSaveForSession.isEmpty())
            m_session.iMyBidIsSelected = 0;
        // Cleared only after the reload, so the noted bid forces one refresh and the next one goes
        // by page alone.
        sSaveForSession.clear();
    }
    if (page == PageArchive && UniArchView) {
        UniArchView->GetFirstPage(m_session.id_session, m_session.id_trader);
        UniArchView->CloseVg();
        m_commands.btnFirmsCargoTB->setVisible(UniArchView->bidTreeHasRows() && m_session.isSessionType4());
        m_session.iMyBidIsSelectedArch
            = UniArchView->viewKindText().contains(QStringLiteral("Мои заявки")) ? 1 : 0;
    }
    enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem }, true);
    // Deleting starts disabled on every refresh and is enabled again only when the current-bids
    // page shows the user's own bids.
    enableCommand({ m_commands.tool_del_TB, m_commands.deleteMenuItem }, false);
    if (page == PageCurrentBids && UniView) {
        m_commands.btnFirmsCargoTB->setVisible(UniView->bidTreeHasRows() && m_session.isSessionType4());
        const QString kind = UniView->viewKindText();
        if (kind.contains(QStringLiteral("Мои заявки"))) {
            m_session.iMyBidIsSelected = 1;
            enableCommand({ m_commands.tool_del_TB, m_commands.deleteMenuItem }, true);
        }
        if (kind.contains(QStringLiteral("отделом"))) {
            m_session.iMyBidIsSelected = 0;
            enableCommand({ m_commands.tool_del_TB, m_commands.deleteMenuItem }, false);
        }
    }
}

void SessionViews::deleteViewedLot()
{
    if (!UniView)
        return;
    if (m_session.iMyBidIsSelected == 0) {
        MessageBox::show(window(),
            QStringLiteral("Удаление заявки в режиме просмотра,отличном от \"Мои заявки\", невозможно!"));
        return;
    }
    const MsgResult answer = MessageBox::show(window(),
        QStringLiteral("Вы действительно хотите удалить выбранный Вами лот из торговой системы?"),
        QStringLiteral("Подтверждение удаления лота"), MsgIcon::None, MsgButtons::YesNo);
    if (answer != MsgResult::Yes)
        return;
    // A failure of the request ends the command here: the view shows what it showed.
    const bool deleted = UniView->DelDBLot(m_session.id_trader);
    // The next lot takes the focus of a deleted lot; a lot that stays keeps it, and when it has gone
    // all the same the next lot takes it.
    const int focused = UniView->focusedGood();
    // The neighbouring lot has to be read before the refresh, which reloads the list it is found
    // in.
    int iIdGood = -1;
    UniView->GetFocusBeforeDel(iIdGood);
    m_makers.refresh();
    UniView->SetFocusAfterDel(iIdGood);
    // When the request did not delete the lot, this second call comes last, so the lot focused
    // before takes precedence over its neighbour.
    if (!deleted)
        UniView->SetFocusAfterDel(focused);
    recheckDepositButton();
}

void SessionViews::showViewedConsignees(bool archive)
{
    if (!archive) {
        if (UniView)
            showViewedConsignees(*UniView, QString(), m_session.iMyBidIsSelected == 1);
    } else if (UniArchView) {
        showViewedConsignees(*UniArchView, QStringLiteral("YES"), m_session.iMyBidIsSelectedArch == 1);
    }
}

void SessionViews::showViewedConsignees(const TUniView& view, const QString& sFromOff, bool ownBids)
{
    // A negative identifier means that no lot is focused, and no window is made for it.
    const int idGood = view.focusedGood();
    if (idGood < 0)
        return;
    if (!CargoInf)
        CargoInf = new TCargoInf(window());
    CargoInf->showLot(m_data, idGood, m_session.id_trader, sFromOff, ownBids);
}

QWidget* SessionViews::window() const
{
    return m_currentBidsPage.window();
}
