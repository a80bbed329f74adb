// The refresh command of the bid views.
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"

#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/gui/MessageBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>

using namespace mainform;

namespace {

// The busy cursor while the command runs; the check-style button is released when it ends, also
// after an error.
class SeekCommandScope {
public:
    explicit SeekCommandScope(QAction* button)
        : m_button(button)
    {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~SeekCommandScope()
    {
        QGuiApplication::restoreOverrideCursor();
        m_button->setChecked(false);
    }
    SeekCommandScope(const SeekCommandScope&) = delete;
    SeekCommandScope& operator=(const SeekCommandScope&) = delete;

private:
    QAction* m_button;
};

} // namespace

void Tmain_Form::tool_seek_TBClick()
{
    const SeekCommandScope scope(tool_seek_TB);
    if (number_ses_Label->text().isEmpty()) {
        platform::MessageBox::show(this, QStringLiteral("Необходимо произвести выбор сессии!"));
        return;
    }
    const int page = cxPageControl1->currentIndex();
    if (UniView && (page == PageCurrentBids || !sSaveForSession.isEmpty())) {
        UniView->GetFirstPage(m_session.id_session, m_session.id_trader);
        UniView->CloseVg();
        if (sSaveForSession.isEmpty())
            iMyBidIsSelected = 0;
        sSaveForSession.clear();
    }
    if (page == PageArchive && UniArchView) {
        UniArchView->GetFirstPage(m_session.id_session, m_session.id_trader);
        UniArchView->CloseVg();
        btnFirmsCargoTB->setVisible(UniArchView->bidTreeHasRows() && m_session.isSessionType4());
        iMyBidIsSelectedArch = UniArchView->viewKindText().contains(QStringLiteral("Мои заявки")) ? 1 : 0;
    }
    enableCommand({ tool_edit_TB, editMenuItem }, true);
    enableCommand({ tool_del_TB, deleteMenuItem }, false);
    if (page == PageCurrentBids && UniView) {
        btnFirmsCargoTB->setVisible(UniView->bidTreeHasRows() && m_session.isSessionType4());
        const QString kind = UniView->viewKindText();
        if (kind.contains(QStringLiteral("Мои заявки"))) {
            iMyBidIsSelected = 1;
            enableCommand({ tool_del_TB, deleteMenuItem }, true);
        }
        if (kind.contains(QStringLiteral("отделом"))) {
            iMyBidIsSelected = 0;
            enableCommand({ tool_del_TB, deleteMenuItem }, false);
        }
    }
}

QString Tmain_Form::sessionNumberText() const
{
    return number_ses_Label->text();
}
