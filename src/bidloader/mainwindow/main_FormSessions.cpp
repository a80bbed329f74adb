// The main window's session choice and goods-group choice: the session look-up, the session-wide
// values, the views of the session, the deposit button, the goods-group list and the bid-entry form
// of each goods group.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/PlainToolTip.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

using namespace mainform;

namespace {

constexpr int kCurrentBidsBidType = 11;
constexpr int kViewsMarketType = 1;
constexpr int kViewsClientGrid = 0;
constexpr int kSellingNaprav = 2;

int asInt(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toInt() : 0;
}

} // namespace

void Tmain_Form::connectSessionControls()
{
    const auto guarded = [this](void (Tmain_Form::*handler)()) {
        return [this, handler] { runGuarded([&] { (this->*handler)(); }); };
    };
    connect(name_session_LookCombo, &DropDownCombo::initPopup, this,
        guarded(&Tmain_Form::cxLookupComboBox1PropertiesInitPopup));
    connect(name_session_LookCombo, &QComboBox::currentIndexChanged, this,
        guarded(&Tmain_Form::name_session_LookComboPropertiesEditValueChanged));
    connect(name_session_LookCombo, &DropDownCombo::closeUp, this,
        guarded(&Tmain_Form::cxLookupComboBox1PropertiesCloseUp));
    connect(
        cbGoodsGroup, &DropDownCombo::initPopup, this, guarded(&Tmain_Form::cbGoodsGroupPropertiesInitPopup));
    connect(cbGoodsGroup, &DropDownCombo::closeUp, this, guarded(&Tmain_Form::cbGoodsGroupPropertiesCloseUp));
}

void Tmain_Form::cxLookupComboBox1PropertiesInitPopup()
{
    data_module.GetSessionsData(QString());
    fillSessionLookup();
    name_session_LookCombo->setReadOnly(false);
}

// The look-up lists the rows of the sessions dataset in their order, so an item index is a row
// number. The session already chosen stays chosen when it is still offered.
void Tmain_Form::fillSessionLookup()
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    const QVariant chosen = name_session_LookCombo->currentData();
    const QSignalBlocker blocker(name_session_LookCombo);
    auto* model = qobject_cast<QStandardItemModel*>(name_session_LookCombo->model());
    model->removeRows(0, model->rowCount());
    const dataset::ClientDataSet& sessions = *data_module.sessions_CDS;
    const int name = sessions.fieldNo(u"NAME_SESSION");
    const int begin = sessions.fieldNo(u"TIME_BEGIN");
    const int id = sessions.fieldNo(u"ID_SESSION");
    int chosenRow = -1;
    for (int row = 0; row < sessions.recordCount(); ++row) {
        const QVariant sessionId = sessions.valueAt(row, id);
        auto* nameItem = new QStandardItem(formats.valueToText(sessions.valueAt(row, name)));
        nameItem->setData(sessionId, Qt::UserRole);
        model->appendRow({ nameItem, new QStandardItem(formats.valueToText(sessions.valueAt(row, begin))),
            new QStandardItem(formats.valueToText(sessionId)) });
        if (chosen.isValid() && sessionId == chosen)
            chosenRow = row;
    }
    name_session_LookCombo->setCurrentIndex(chosenRow);
    if (chosenRow >= 0)
        data_module.sessions_CDS->setCurrentRow(chosenRow);
}

void Tmain_Form::name_session_LookComboPropertiesEditValueChanged()
{
    const int row = name_session_LookCombo->currentIndex();
    if (row >= 0 && row < data_module.sessions_CDS->recordCount())
        data_module.sessions_CDS->setCurrentRow(row);
    NameSessionLookComboChanged = 1;
    if (!FormList.isEmpty()) {
        my_bid_Panel->clear();
        if (MultySessionsForm)
            MultySessionsForm->ReloadSessions();
    }
}

void Tmain_Form::cxLookupComboBox1PropertiesCloseUp()
{
    PaintLock lock(this);
    if (NameSessionLookComboChanged != 1)
        return;
    NameSessionLookComboChanged = 0;
    const QList<QLabel*> labels { number_ses_Label, time_session_Label, stage_session_Label, cur_date_Label };
    if (name_session_LookCombo->currentText().isEmpty()) {
        for (QLabel* label : labels)
            label->hide();
        cxPageControl1->setEnabled(false);
        return;
    }
    takeSessionValues();
    for (QLabel* label : labels)
        label->show();
    enableCommand({ commands.tool_edit_TB, commands.editMenuItem }, false);
    enableCommand({ commands.tool_seek_TB, commands.seekMenuItem }, true);
    cxPageControl1->setEnabled(true);
    if (session_state.firm_is_broker)
        LoadBrokerClients();
    name_session_LookCombo->setReadOnly(true);
    replaceViews();
    setFieldAnalogForUniForm();
    setFieldPlaceDestination();
    UpdateFirmsBuyerColumn();
    enableCommand({ commands.set_start_price_TB }, false);
    cxGrid1->allowChoices();
    if (session_state.inAddressDealStage() && iActivePage == PageEdit)
        enableCommand({ commands.set_start_price_TB }, true);
}

void Tmain_Form::takeSessionValues()
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    const dataset::ClientDataSet& row = *data_module.sessions_CDS;
    session_state.id_session = asInt(row.value(u"id_session"));
    number_ses_Label->setText(formats.valueToText(row.value(u"id_session")));
    session_state.id_type_market = asInt(row.value(u"id_type_market"));
    session_state.id_session_stage = asInt(row.value(u"id_session_stage"));
    session_state.time_begin = formats.valueToText(row.value(u"time_begin"));
    time_session_Label->setText(session_state.time_begin);
    stage_session_Label->setText(formats.valueToText(row.value(u"name_session_stage")));
    cur_date_Label->setText(formats.valueToText(row.value(u"cur_date")));
    session_state.IS_POSSIBILITY_ADDRESS_DEALS = asInt(row.value(u"IS_POSSIBILITY_ADDRESS_DEALS"));
    session_state.vPriceStepPercent = row.value(u"price_step");
    name_session_LookCombo->setToolTip(
        platform::plainToolTip(formats.valueToText(row.value(u"name_session"))));
    session_state.vTypeSession = row.value(u"id_session_type");
}

// The views of the previous session go; the new session gets its own.
void Tmain_Form::replaceViews()
{
    delete UniView;
    delete UniArchView;
    UniView = makeCurrentBidsView();
    First->layout()->addWidget(UniView);
    UniView->setDepositButtonEnabled(true);
    UniView->setDepositButtonShown(false);
    UniView->setDepositWindowShown(false);
    recheckDepositButton();

    UniArchView = makeArchiveView();
    Second->layout()->addWidget(UniArchView);
}

TUniView* Tmain_Form::makeCurrentBidsView()
{
    return new TUniView(kCurrentBidsBidType, kViewsMarketType, kViewsClientGrid, window_context);
}

TUniArchView* Tmain_Form::makeArchiveView()
{
    return new TUniArchView(kCurrentBidsBidType, kViewsMarketType, kViewsClientGrid, window_context);
}

void Tmain_Form::recheckDepositButton()
{
    UniView->setDepositButtonDown(true);
    UniView->setFirstDepositCheck(true);
    CheckDepositButton();
    UniView->setDepositButtonDown(false);
}

void Tmain_Form::CheckDepositButton()
{
    if (!UniView)
        return;
    int show = 0;
    data_module.GetDepositInfoBtnShow(
        session_state.id_session, session_state.id_trader, session_state.id_firm, show);
    if (show <= 0) {
        UniView->setDepositWindowShown(false);
        UniView->setDepositButtonDown(false);
        UniView->setDepositButtonShown(false);
    } else {
        UniView->setDepositButtonDown(false);
        UniView->setDepositButtonShown(true);
        UniView->setDepositWindowShown(false);
    }
    UniView->setFirstDepositCheck(false);
}

void Tmain_Form::sessSelect(
    int iIdNaprav, int iIdSession, const QString& sNameGood, const QString& /*sNameSession*/)
{
    data_module.GetSessionsData(QString());
    fillSessionLookup();
    dataset::ClientDataSet& sessions = *data_module.sessions_CDS;
    if (!sessions.locate(u"id_session", iIdSession))
        throw platform::UserError(
            QStringLiteral("Сессия %1 не найдена в списке текущих сессий").arg(iIdSession));
    name_session_LookCombo->setCurrentIndex(sessions.currentRow());
    cxLookupComboBox1PropertiesCloseUp();

    if (!UniView)
        return;
    UniView->showGoodsOfDirection(
        iIdNaprav == kSellingNaprav ? QStringLiteral("продажа") : QStringLiteral("покупка"), sNameGood);
    tool_seek_TBClick();
}

void Tmain_Form::cbGoodsGroupPropertiesInitPopup()
{
    cbGoodsGroup->setReadOnly(false);
    sNameStatGroup = cbGoodsGroup->currentText();
    LoadGoodsGroupPairs();
    FillGoodsGroups();
}

void Tmain_Form::LoadGoodsGroupPairs()
{
    int iRezult = 0;
    saArray = data_module.loader().GetNsiData1(
        0, session_state.id_type_market, session_state.id_session, QStringLiteral("70"), iRezult);
}

void Tmain_Form::FillGoodsGroups()
{
    const QSignalBlocker names(cbGoodsGroup);
    const QSignalBlocker codes(cbGoodsGroupStatCode);
    cbGoodsGroup->clear();
    cbGoodsGroupStatCode->clear();
    for (int i = 0; i + 1 < saArray.size(); i += 2) {
        cbGoodsGroup->addItem(saArray.at(i));
        cbGoodsGroupStatCode->addItem(saArray.at(i + 1));
    }
    // The name shown before the list was opened stays shown, offered in the new list or not.
    cbGoodsGroup->setCurrentIndex(cbGoodsGroup->findText(sNameStatGroup));
    cbGoodsGroup->setEditText(sNameStatGroup);
}

void Tmain_Form::cbGoodsGroupPropertiesCloseUp()
{
    if (cbGoodsGroup->currentText().isEmpty() && !sNameStatGroup.isEmpty())
        cbGoodsGroup->setEditText(sNameStatGroup);
    my_bid_Panel->setText(cbGoodsGroup->currentText());
    bool isNumber = false;
    const int code = findItem().toInt(&isNumber);
    if (!isNumber)
        throw platform::UserError(
            QStringLiteral("Код товарной группы '%1' не является целым числом").arg(findItem()));
    if (code == -1) {
        enableCommand({ commands.packet_TB }, false);
        if (MultySessionsForm)
            MultySessionsForm->HideAndClearLog();
        return;
    }
    if (code == current_form)
        return;
    showFormOfChosenGroup(code);
    setEditCommandState();
    enableCommand({ commands.tool_seek_TB, commands.seekMenuItem }, false);
    enableCommand({ commands.tool_add_TB, commands.addMenuItem }, true);
    cbGoodsGroup->setReadOnly(true);
    setBtnFirmCargoUniForm();
    setFieldAnalogForUniForm();
    setFieldPlaceDestination();
    UpdateFirmsBuyerColumn();
}

void Tmain_Form::showFormOfChosenGroup(int code)
{
    try {
        ShowGoodsGroupForm(code);
    } catch (...) {
        // The form on show stays on show: the goods group chosen is again the one it belongs to.
        showGoodsGroupNameOnShow();
        throw;
    }
}

void Tmain_Form::showGoodsGroupNameOnShow()
{
    QString name = sNameStatGroup;
    for (int i = 0; i + 1 < saArray.size(); i += 2) {
        if (saArray.at(i + 1) == QString::number(current_form)) {
            name = saArray.at(i);
            break;
        }
    }
    const QSignalBlocker names(cbGoodsGroup);
    const QSignalBlocker codes(cbGoodsGroupStatCode);
    cbGoodsGroup->setCurrentIndex(cbGoodsGroup->findText(name));
    cbGoodsGroupStatCode->setCurrentIndex(cbGoodsGroup->currentIndex());
    cbGoodsGroup->setEditText(name);
    my_bid_Panel->setText(name);
    cbGoodsGroup->setReadOnly(current_form != 0);
}

QString Tmain_Form::findItem() const
{
    const QString name = cbGoodsGroup->currentText();
    for (int i = 0; i + 1 < saArray.size(); ++i) {
        if (saArray.at(i) == name)
            return saArray.at(i + 1);
    }
    return QStringLiteral("-1");
}

int Tmain_Form::goodsGroupCode() const
{
    bool ok = false;
    const int code = findItem().toInt(&ok);
    return ok ? code : -1;
}

void Tmain_Form::ShowGoodsGroupForm(int code)
{
    const int index = FindFormIndex(code);
    if (index < 0) {
        // Made before the form on show goes: a form the exchange refuses leaves that one shown.
        TUniForm* previous = current_form != 0 ? getUniFormObj() : nullptr;
        CreateGoodsGroupForm(code);
        if (previous)
            previous->hide();
        UniForm->show();
        UniFormUslOpl = UniForm;
        return;
    }
    if (code == current_form)
        return;
    if (TUniForm* shown = getUniFormObj())
        shown->hide();
    TUniForm* form = FormList.at(index).form;
    form->show();
    form->update();
    current_form = code;
    UniFormUslOpl = form;
}

void Tmain_Form::CreateGoodsGroupForm(int code)
{
    TUniForm* form = makeGoodsGroupForm(code);
    first_TS->layout()->addWidget(form);
    form->show();
    UniForm = form;
    current_form = code;
    FormList.append(TMyRec { form, code });
}

TUniForm* Tmain_Form::makeGoodsGroupForm(int code)
{
    return new TUniForm(code, session_state.id_type_market, 1, window_context, consignee_store, first_TS);
}

// Every goods group's form follows the session, not only the one made last: a form shown again
// later shows the columns of the session chosen meanwhile.
void Tmain_Form::setFieldAnalogForUniForm()
{
    for (const TMyRec& each : std::as_const(FormList)) {
        TUniForm* form = each.form;
        if (!form->hasVisibleColumn())
            continue;
        if (!session_state.isSessionType4())
            form->setColumnShown(QStringLiteral("IS_TRADE_ANALOGUES"), false);
        else if (form->dictionaries().analog().isValid() && !form->dictionaries().analog().isNull())
            form->setColumnShown(QStringLiteral("IS_TRADE_ANALOGUES"), true);
    }
}

void Tmain_Form::setFieldPlaceDestination()
{
    if (!UniForm || !UniForm->hasVisibleColumn())
        return;
    TUniForm* shown = getUniFormObj();
    if (!shown)
        return;
    shown->setColumnShown(QStringLiteral("PLACE_DESTINATION"),
        session_state.id_type_market == 0 && cbGoodsGroup->currentText() != QLatin1String("25"));
}

void Tmain_Form::UpdateFirmsBuyerColumn()
{
    for (const TMyRec& each : std::as_const(FormList)) {
        if (each.form->hasVisibleColumn())
            each.form->SetFirmsBuyerColumn();
    }
}

void Tmain_Form::setBtnFirmCargoUniForm()
{
    commands.btnFirmsCargoTB->setVisible(false);
    if (UniForm)
        followFinanceSourceOfFocusedRow();
}

void Tmain_Form::followFinanceSourceOfFocusedRow()
{
    TUniForm* shown = getUniFormObj();
    if (!shown || !shown->hasFocusedRow())
        return;
    const QString financeSource = shown->focusedFinanceSource();
    if (!financeSource.isEmpty())
        commands.btnFirmsCargoTB->setVisible(session_state.offersConsignees(financeSource));
}
