/*
 * Connects the details button with the panel and loads the focused lot's data into it. A click or
 * a change of focus asks m_subject for the current lot, and ShowLotInfo then runs the requests,
 * fills the panel and shows it. iBtnInfoPressed remembers that a click opened the panel, so that
 * the next one closes it; iShowVgPanel decides whether participant data is requested too.
 */
#include "bidloader/views/LotInfoToggle.h"

#include "bidloader/look/PaintLock.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/LotInfoRequests.h"

#include <QToolButton>

#include <exception>
#include <stdexcept>

// The panel is the QObject parent, so this object is destroyed with it.
LotInfoToggle::LotInfoToggle(QToolButton& button, LotInfoPanel& panel, Tdata_Mod& data,
    const SessionState& session, std::function<LotInfoSubject()> subject)
    : QObject(&panel)
    , Panel4(panel)
    , m_data(data)
    , m_session(session)
    , m_subject(std::move(subject))
    , btnInfo(&button)
{
    // clicked is not emitted by setChecked, so releasing the button in code does not come back
    // here.
    connect(btnInfo, &QAbstractButton::clicked, this, [this] { btnInfoClick(); });
    connect(&Panel4, &LotInfoPanel::lotRowFocused, this, [this] { Panel4.showClassifierHint(gsNameOkrb); });
}

// Unlike hideLotInfo, this leaves the panel's visibility alone and also resets iShowVgPanel.
void LotInfoToggle::release()
{
    btnInfo->setChecked(false);
    iShowVgPanel = 0;
    iBtnInfoPressed = 0;
}

void LotInfoToggle::hideLotInfo()
{
    btnInfo->setChecked(false);
    Panel4.hide();
    iBtnInfoPressed = 0;
}

void LotInfoToggle::btnInfoClick()
{
    const PaintLock lock(btnInfo->window());
    const LotInfoSubject lot = m_subject();
    if (!lot.focused || lot.collapsedParent) {
        iBtnInfoPressed = 0;
        btnInfo->setChecked(false);
    } else if (iBtnInfoPressed == 1) {
        hideLotInfo();
    } else {
        ShowLotInfo();
        // ShowLotInfo swallows failures and hides the panel, so its hidden state is the sign that
        // nothing was opened.
        if (!Panel4.isHidden())
            iBtnInfoPressed = 1;
    }
}

void LotInfoToggle::ShowLotInfo()
{
    const LotInfoSubject lot = m_subject();
    if (lot.collapsedParent)
        return;
    try {
        // All requests finish before the panel is shown; an exception from either fill goes to the
        // handler below.
        FillLotInfo(lot);
        if (iShowVgPanel == 1) {
            FillParticipantInfo(lot);
            Panel4.setParticipantShown(true);
        } else {
            Panel4.setParticipantShown(false);
        }
        Panel4.show();
    } catch (const std::exception&) {
        // The panel closes and the button is released; the lot simply has no details to show.
        Panel4.setParticipantShown(false);
        iBtnInfoPressed = 0;
        btnInfo->setChecked(false);
        Panel4.hide();
    }
}

void LotInfoToggle::FillLotInfo(const LotInfoSubject& lot)
{
    bool isNumber = false;
    const int id = lot.idGood.toInt(&isNumber);
    if (!isNumber)
        throw std::invalid_argument("the focused lot has no identifier");
    QString fromOff;
    // An archive lot with analog -1 is asked as "GOODS_ORIGINAL", with 0 or 3 as "YES"; a current
    // lot sends an empty string.
    if (lot.fromArchive)
        fromOff = lot.analog < 0 ? QStringLiteral("GOODS_ORIGINAL") : QStringLiteral("YES");
    const QList<LotInfoField> fields = lotinfo::lotFields(m_data, id, lot.session, fromOff);
    LotInfoRules rules;
    rules.precision = lot.precision;
    rules.showAnalog = lot.sessionType4 && lot.analog != 0;
    rules.showBuyers = m_session.inAddressDealStage() && !lot.fromArchive;
    Panel4.clearLotRows();
    Panel4.setLotRows(lotInfoRows(fields, rules));
    // Kept for the hint, which is shown later when a lot row is focused.
    gsNameOkrb = lotinfo::classifierName(m_data, id, lot.fromArchive);
}

void LotInfoToggle::FillParticipantInfo(const LotInfoSubject& lot)
{
    // All six values come from the first record.
    Panel4.setParticipantRows(
        participantRows(lotinfo::participantFields(m_data, lot.idGood, lot.session, lot.fromArchive)));
}

void LotInfoToggle::focusedNodeChanged()
{
    const LotInfoSubject lot = m_subject();
    // With nothing focused, the panel and button stay as they are.
    if (!lot.focused)
        return;
    if (lot.collapsedParent) {
        hideLotInfo();
        return;
    }
    // The details follow the focus only while the button is down.
    if (btnInfo->isChecked())
        ShowLotInfo();
}
