// The refresh command of the bid views.
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"

#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/gui/MessageBox.h"

#include <QLabel>
#include <QTabWidget>

using namespace mainform;

// Reloads the view of the page on show and then sets the edit and delete commands to match it.
// Without a session number it changes nothing beyond telling the user.
void Tmain_Form::tool_seek_TBClick()
{
    const OverrideCursor busy(Qt::BusyCursor);
    if (!m_sessionChoice->hasSessionNumber()) {
        platform::MessageBox::show(this, QStringLiteral("Необходимо произвести выбор сессии!"));
        return;
    }
    const int page = cxPageControl1->currentIndex();
    // The current bids are also reloaded from another page when sSaveForSession holds text. That
    // text is cleared afterwards, so it forces one such reload and not a repeated one.
    if (m_views->currentBids() && (page == PageCurrentBids || !sSaveForSession.isEmpty())) {
        m_views->currentBids()->GetFirstPage(m_session.id_session, m_session.id_trader);
        m_views->currentBids()->CloseVg();
        if (sSaveForSession.isEmpty())
            m_session.iMyBidIsSelected = 0;
        sSaveForSession.clear();
    }
    if (page == PageArchive && m_views->archive()) {
        m_views->archive()->GetFirstPage(m_session.id_session, m_session.id_trader);
        m_views->archive()->CloseVg();
        commands.btnFirmsCargoTB->setVisible(
            m_views->archive()->bidTreeHasRows() && m_session.isSessionType4());
        m_session.iMyBidIsSelectedArch
            = m_views->archive()->viewKindText().contains(QStringLiteral("Мои заявки")) ? 1 : 0;
    }
    // Editing on and deleting off is the starting state for whichever page is open; the block
    // below turns deleting on for the user's own bids, so on the archive page it stays off.
    enableCommand({ commands.tool_edit_TB, commands.editMenuItem }, true);
    enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, false);
    if (page == PageCurrentBids && m_views->currentBids()) {
        commands.btnFirmsCargoTB->setVisible(
            m_views->currentBids()->bidTreeHasRows() && m_session.isSessionType4());
        const QString kind = m_views->currentBids()->viewKindText();
        if (kind.contains(QStringLiteral("Мои заявки"))) {
            m_session.iMyBidIsSelected = 1;
            enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, true);
        }
        // Tested after the user's own bids so that it wins if the view's caption contains both
        // phrases: deleting is then off again.
        if (kind.contains(QStringLiteral("отделом"))) {
            m_session.iMyBidIsSelected = 0;
            enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, false);
        }
    }
}
