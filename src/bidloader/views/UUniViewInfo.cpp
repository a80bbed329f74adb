// The lot information panel of the bid view.
#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/LotInfoRequests.h"
#include "bidloader/views/ViewBidsModel.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include <exception>

// Button, panel and flag are reset together; if the flag stayed 1, the next press would close the
// panel instead of opening it.
void TUniView::hideLotInfo()
{
    btnInfo->setChecked(false);
    Panel4->hide();
    iBtnInfoPressed = 0;
}

void TUniView::btnInfoClick()
{
    const PaintLock lock(window());
    const QModelIndex focused = focusedIndex();
    // Without a focused row, or on a collapsed lot with sub-lots, there is no single lot to
    // describe, so the button springs back.
    if (!focused.isValid() || isCollapsedParent(focused)) {
        iBtnInfoPressed = 0;
        btnInfo->setChecked(false);
    } else if (iBtnInfoPressed == 1) {
        hideLotInfo();
    } else {
        ShowLotInfo();
        // ShowLotInfo does not pass failures on; a panel left hidden is the sign of one. isHidden
        // is asked because isVisible would also be false while a parent window is not shown.
        if (!Panel4->isHidden())
            iBtnInfoPressed = 1;
    }
}

void TUniView::ShowLotInfo()
{
    // An invalid index passes this test; FillLotInfo then throws for the missing identifier and
    // the handler below closes the panel.
    if (isCollapsedParent(focusedIndex()))
        return;
    try {
        FillLotInfo();
        if (iShowVgPanel == 1) {
            FillParticipantInfo();
            Panel4->setParticipantShown(true);
        } else {
            Panel4->setParticipantShown(false);
        }
        // Shown after the requests have succeeded, so a half-filled panel does not appear.
        Panel4->show();
    } catch (const std::exception&) {
        // The panel closes and the button is released; the lot simply has no details to show.
        Panel4->setParticipantShown(false);
        iBtnInfoPressed = 0;
        btnInfo->setChecked(false);
        Panel4->hide();
    }
}

void TUniView::FillLotInfo()
{
    const QModelIndex focused = focusedIndex();
    // toInt gives 0 for a value that is not a number; the flag tells that case from a real 0.
    bool isNumber = false;
    const int id = m_bidsModel->value(focused, QStringLiteral("id_good")).toInt(&isNumber);
    if (!isNumber)
        throw std::invalid_argument("the focused lot has no identifier");
    const int analog = isColumnShown(QStringLiteral("IS_TRADE_ANALOGUES"))
        ? m_bidsModel->value(focused, QStringLiteral("ANALOG")).toInt()
        : 0;
    QString fromOff;
    // In the archive view an analog of -7 gives "GOODS_ORIGINAL", while 0 or 7 gives "YES". In the
    // current view the text stays empty.
    if (iGetFromArch == 1)
        fromOff = analog < 0 ? QStringLiteral("GOODS_ORIGINAL") : QStringLiteral("YES");
    const QList<LotInfoField> fields = lotinfo::lotFields(m_data, id, id_session_view, fromOff);
    LotInfoRules rules;
    rules.precision = m_bidsModel->value(focused, QStringLiteral("PRECISION"));
    rules.showAnalog = SessionState::isType4(GetSessionType()) && analog != 0;
    rules.showBuyers = m_session.inAddressDealStage() && iGetFromArch == 0;
    // The old rows are cleared after the new fields have arrived, so a failed request does not
    // empty them.
    Panel4->clearLotRows();
    Panel4->setLotRows(lotInfoRows(fields, rules));
    gsNameOkrb = lotinfo::classifierName(m_data, id, iGetFromArch == 1);
}

void TUniView::FillParticipantInfo()
{
    // All six values come from the first record.
    Panel4->setParticipantRows(participantRows(lotinfo::participantFields(m_data,
        m_bidsModel->value(focusedIndex(), QStringLiteral("id_good")), id_session_view, iGetFromArch == 1)));
}

void TUniView::focusedNodeChanged(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    if (isCollapsedParent(current.siblingAtColumn(0))) {
        hideLotInfo();
        return;
    }
    // While the button is down, the panel is refilled for the new row.
    if (btnInfo->isChecked())
        ShowLotInfo();
}
