#include "bidloader/views/DepositButton.h"

#include "bidloader/session/SessionState.h"
#include "bidloader/views/deposit.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

#include <QPushButton>

DepositButton::DepositButton(const SessionState& session, Tdata_Mod& data, QWidget* view)
    : QObject(view)
    , m_session(session)
    , m_data(data)
    , m_view(view)
{
    depositBtn = new QPushButton(QStringLiteral("Расчет задатка на сессию"), view);
    depositBtn->setObjectName(QStringLiteral("depositBtn"));
    depositBtn->setCheckable(true);
    depositBtn->setEnabled(false);
    // A click of the user only: the main window's own presses of the button (its checks of whether
    // the exchange offers it) never load the figures or show their window.
    connect(depositBtn, &QAbstractButton::clicked, this, [this] { depositBtnClick(); });
}

QAbstractButton* DepositButton::depositButton() const
{
    return depositBtn;
}

TdepositForm& DepositButton::depositWindow()
{
    if (!depositForm) {
        depositForm = new TdepositForm(m_data, m_view);
        connect(depositForm, &TdepositForm::closed, this, [this] {
            depositBtn->setChecked(false);
            emit bidsToRepaint();
        });
        connect(depositForm, &TdepositForm::focusedRowChanged, this, &DepositButton::bidsToRepaint);
    }
    return *depositForm;
}

void DepositButton::awaitCheck()
{
    depositBtn->setEnabled(true);
    depositBtn->setVisible(false);
    if (depositForm)
        depositForm->hide();
}

void DepositButton::startCheck()
{
    depositBtn->setChecked(true);
    iDepositBtnVFirst = 1;
}

void DepositButton::offerButton(bool offered)
{
    if (depositForm)
        depositForm->hide();
    depositBtn->setChecked(false);
    depositBtn->setVisible(offered);
    iDepositBtnVFirst = 0;
}

bool DepositButton::reshowWhenDown()
{
    if (!buttonDown())
        return false;
    if (depositForm)
        depositForm->show();
    depositBtn->setVisible(true);
    return true;
}

void DepositButton::pageLeft(bool hideButton)
{
    if (buttonDown() && depositForm)
        depositForm->hide();
    if (hideButton)
        depositBtn->setVisible(false);
}

void DepositButton::releaseButton()
{
    if (buttonDown())
        depositBtn->setChecked(false);
}

bool DepositButton::buttonDown() const
{
    return depositBtn->isChecked();
}

void DepositButton::depositBtnClick()
{
    TdepositForm& window = depositWindow();
    const bool probing = iDepositBtnVFirst == 1;
    if (!depositBtn->isChecked()) {
        window.hide();
        return;
    }
    try {
        // The direction of the chosen session, as the session choice stored it.
        const QString direction = m_session.isSessionType4() ? QStringLiteral("1") : QStringLiteral("2");
        window.GetDepositInfoData(m_session.id_trader, m_session.id_firm, m_session.id_session, direction);
        if (!probing) {
            window.showFigures();
            return;
        }
        // Only whether the button is offered: a list with rows offers it.
        window.hide();
        depositBtn->setChecked(false);
        depositBtn->setVisible(window.hasRows());
        iDepositBtnVFirst = 0;
    } catch (const std::exception& error) {
        window.hide();
        depositBtn->setChecked(false);
        iDepositBtnVFirst = 0;
        // A user who pressed the button learns why no figures came.
        if (!probing)
            platform::MessageBox::showError(platform::messageOf(error));
    }
}
