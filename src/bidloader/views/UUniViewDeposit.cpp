// The deposit button of the bid view and its window.
#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/SessionState.h"
#include "bidloader/views/deposit.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

#include <QAbstractButton>

void TUniView::depositBtnClick()
{
    if (!depositForm) {
        depositForm = new TdepositForm(data_module, this);
        connect(depositForm, &TdepositForm::closed, this, [this] { depositWindowClosed(); });
        connect(depositForm, &TdepositForm::focusedRowChanged, this, [this] { repaintBids(); });
    }
    const bool probing = iDepositBtnVFirst == 1;
    if (!depositBtn->isChecked()) {
        depositForm->hide();
        return;
    }
    try {
        // The direction of the chosen session, as the session choice stored it.
        const QString direction = session_state.isSessionType4() ? QStringLiteral("1") : QStringLiteral("2");
        depositForm->GetDepositInfoData(
            session_state.id_trader, session_state.id_firm, session_state.id_session, direction);
        if (!probing) {
            depositForm->showFigures();
            return;
        }
        // Only whether the button is offered: a list with rows offers it.
        depositForm->hide();
        depositBtn->setChecked(false);
        depositBtn->setVisible(depositForm->hasRows());
        iDepositBtnVFirst = 0;
    } catch (const std::exception& error) {
        depositForm->hide();
        depositBtn->setChecked(false);
        iDepositBtnVFirst = 0;
        // A user who pressed the button learns why no figures came.
        if (!probing)
            platform::MessageBox::showError(platform::messageOf(error));
    }
}

void TUniView::depositWindowClosed()
{
    depositBtn->setChecked(false);
    repaintBids();
}
