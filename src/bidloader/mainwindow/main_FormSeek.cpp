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
    if (!sessionPanel->hasSessionNumber()) {
        platform::MessageBox::show(this, QStringLiteral("Необходимо произвести выбор сессии!"));
        return;
    }
    const int page = cxPageControl1->currentIndex();
    if (UniView && (page == PageCurrentBids || !sSaveForSession.isEmpty())) {
        UniView->GetFirstPage(session_state.id_session, session_state.id_trader);
        UniView->CloseVg();
        if (sSaveForSession.isEmpty())
            session_state.iMyBidIsSelected = 0;
        sSaveForSession.clear();
    }
    if (page == PageArchive && UniArchView) {
        UniArchView->GetFirstPage(session_state.id_session, session_state.id_trader);
        UniArchView->CloseVg();
        commands.btnFirmsCargoTB->setVisible(UniArchView->bidTreeHasRows() && session_state.isSessionType4());
        session_state.iMyBidIsSelectedArch
            = UniArchView->viewKindText().contains(QStringLiteral("Мои заявки")) ? 1 : 0;
    }
    enableCommand({ commands.tool_edit_TB, commands.editMenuItem }, true);
    enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, false);
    if (page == PageCurrentBids && UniView) {
        commands.btnFirmsCargoTB->setVisible(UniView->bidTreeHasRows() && session_state.isSessionType4());
        const QString kind = UniView->viewKindText();
        if (kind.contains(QStringLiteral("Мои заявки"))) {
            session_state.iMyBidIsSelected = 1;
            enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, true);
        }
        if (kind.contains(QStringLiteral("отделом"))) {
            session_state.iMyBidIsSelected = 0;
            enableCommand({ commands.tool_del_TB, commands.deleteMenuItem }, false);
        }
    }
}
