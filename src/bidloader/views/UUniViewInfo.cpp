// The lot information panel of the bid view.
#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/ViewBidsModel.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include <exception>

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
    if (!focused.isValid() || isCollapsedParent(focused)) {
        iBtnInfoPressed = 0;
        btnInfo->setChecked(false);
    } else if (iBtnInfoPressed == 1) {
        hideLotInfo();
    } else {
        ShowLotInfo();
        if (!Panel4->isHidden())
            iBtnInfoPressed = 1;
    }
}

void TUniView::ShowLotInfo()
{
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
    dataset::ClientDataSet& lot = *data_module.cdsGetVgDataTemplate;
    datamod::recreateParams(lot, datamod::providerSpec(datamod::Provider::vgDataTemplate));
    const QModelIndex focused = focusedIndex();
    const QVariant idValue = bids_model->value(focused, QStringLiteral("id_good"));
    bool isNumber = false;
    const int id = idValue.toInt(&isNumber);
    if (!isNumber)
        throw std::invalid_argument("the focused lot has no identifier");
    const QVariant precision = bids_model->value(focused, QStringLiteral("PRECISION"));
    lot.params().setValue(u"VNIDGOOD", id);
    lot.params().setValue(u"VNIDSESSION", id_session_view);
    const int analog = isColumnShown(QStringLiteral("IS_TRADE_ANALOGUES"))
        ? bids_model->value(focused, QStringLiteral("ANALOG")).toInt()
        : 0;
    QString fromOff;
    if (iGetFromArch == 1)
        fromOff = analog < 0 ? QStringLiteral("GOODS_ORIGINAL") : QStringLiteral("YES");
    lot.params().setValue(u"vsFromOff", fromOff);
    lot.params().setValue(u"VsRetStr", QString());
    lot.open();

    QList<LotInfoField> fields;
    for (lot.first(); !lot.eof(); lot.next())
        fields.append({ lot.value(u"name").toString(), lot.value(u"name_header").toString(),
            lot.value(u"field_data") });
    LotInfoRules rules;
    rules.precision = precision;
    rules.showAnalog = SessionState::isType4(GetSessionType()) && analog != 0;
    rules.showBuyers = session_state.inAddressDealStage() && iGetFromArch == 0;
    Panel4->clearLotRows();
    Panel4->setLotRows(lotInfoRows(fields, rules));

    data_module.GetNameOkrb(id, iGetFromArch == 1 ? QStringLiteral("YES") : QString());
    const dataset::ClientDataSet& okrb = *data_module.cdsGetNameOkrb;
    gsNameOkrb = okrb.isEmpty() ? QString()
                                : platform::FormatSettings::global().valueToText(okrb.value(u"name_okrb"));
}

void TUniView::FillParticipantInfo()
{
    dataset::ClientDataSet& firm = *data_module.cdsGetVgFirmData;
    datamod::recreateParams(firm, datamod::providerSpec(datamod::Provider::vgFirmData));
    firm.params().setValue(u"VNIDGOOD", bids_model->value(focusedIndex(), QStringLiteral("id_good")));
    firm.params().setValue(u"VNIDSESSION", id_session_view);
    firm.params().setValue(u"vsFromOff", iGetFromArch == 1 ? QStringLiteral("YES") : QString());
    firm.params().setValue(u"VsRetStr", QString());
    firm.open();
    // All six values come from the first record.
    QList<QVariant> fields;
    if (!firm.isEmpty()) {
        for (int f = 0; f < firm.fieldCount(); ++f)
            fields.append(firm.value(f));
    }
    Panel4->setParticipantRows(participantRows(fields));
}

void TUniView::focusedNodeChanged(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    if (isCollapsedParent(current.siblingAtColumn(0))) {
        hideLotInfo();
        return;
    }
    if (btnInfo->isChecked())
        ShowLotInfo();
}
