// The refresh command of the bid views.
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"

#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/gui/MessageBox.h"

#include <QLabel>
#include <QTabWidget>

using namespace mainform;

void Tmain_Form::tool_seek_TBClick()
{
    const OverrideCursor busy(Qt::BusyCursor);
    if (!m_sessionChoice->hasSessionNumber()) {
        platform::MessageBox::show(this, QStringLiteral("Необходимо произвести выбор сессии!"));
        return;
    }
    const int page = cxPageControl1->currentIndex();
    if (UniView && (page == PageCurrentBids || !sSaveForSession.isEmpty())) {
        UniView->GetFirstPage(m_session.id_session, m_session.id_trader);
        UniView->CloseVg();
        if (sSaveForSession.isEmpty())
            m_session.iMyBidIsSelected = 0;
        sSaveForSession.clear();
    }
    if (page == PageArchive && UniArchView) {
        UniArchView->GetFirstPage(m_session.id_session, m_session.id_trader);
        UniArchView->CloseVg();
        commands.btnFirmsCargoTB->setVisible(UniArchView->bidTreeHasRows() && m_session.isSessionType4());
        m_session.iMyBidIsSelectedArch
            = UniArchView->viewKindText().contains(QStringLiteral("Мои заявки")) ? 1 : 0;
    }
    enableCommand({ commands.tool_edit_TB, commands.editMenuItem }, true);
    enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, false);
    if (page == PageCurrentBids && UniView) {
        commands.btnFirmsCargoTB->setVisible(UniView->bidTreeHasRows() && m_session.isSessionType4());
        const QString kind = UniView->viewKindText();
        if (kind.contains(QStringLiteral("Мои заявки"))) {
            m_session.iMyBidIsSelected = 1;
            enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, true);
        }
        if (kind.contains(QStringLiteral("отделом"))) {
            m_session.iMyBidIsSelected = 0;
            enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, false);
        }
    }
}
