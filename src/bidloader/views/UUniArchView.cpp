/*
 * Adds an archive session chooser above the current-bids view and redirects that view to the
 * session chosen there. Opening the combo box asks the data module for the archive sessions and
 * fills the list. Closing it copies the chosen session's number and date into two labels and keeps
 * its type. The number label doubles as storage: the first-page request reads the session number
 * back from it, so a session has to be chosen before a page can load. The stored type then decides
 * how analog lots are treated.
 */
#include "bidloader/views/UUniArchView.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/DepositButton.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetModel.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TUniArchView::TUniArchView(const WindowContext& context, QWidget* parent)
    : TUniView(context, parent)
{
    buildArchiveChoice();
    // Set after the base constructor has run, whose template request does not read the flag.
    // lotInfoSubject reads it at the time of the call, so setting it here is early enough.
    iGetFromArch = 1;
}

TUniArchView::TUniArchView(
    int bidType, int typeMarket, int clientGrid, const WindowContext& context, QWidget* parent)
    : TUniView(bidType, typeMarket, clientGrid, context, parent)
{
    buildArchiveChoice();
    iGetFromArch = 1;
}

// Relies on the base constructor having built the form already: the base layout, cbxView and the
// deposit button are changed here.
void TUniArchView::buildArchiveChoice()
{
    setObjectName(QStringLiteral("UniArchView"));
    auto* group = new QGroupBox(QStringLiteral("Выбор  сессии  из  архива"), this);
    group->setObjectName(QStringLiteral("archiveSessionGroup"));
    auto* row = new QHBoxLayout(group);
    name_session_LookCombo = new DropDownCombo(group);
    name_session_LookCombo->setObjectName(QStringLiteral("name_session_LookCombo"));
    name_session_LookCombo->setMinimumWidth(400);
    m_sessionsModel = new QStandardItemModel(0, 3, name_session_LookCombo);
    m_sessionsModel->setHorizontalHeaderLabels(
        { QStringLiteral("Наименование"), QStringLiteral("Дата проведения"), QStringLiteral("Номер") });
    name_session_LookCombo->setModel(m_sessionsModel);
    auto* list = new QTableView(name_session_LookCombo);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    list->setMinimumWidth(600);
    name_session_LookCombo->setView(list);
    // The widths follow setView because that call gives the table the combo box's model. Before it
    // the table has no columns, and the widths would be lost.
    list->setColumnWidth(0, 400);
    list->setColumnWidth(1, 110);
    list->setColumnWidth(2, 40);
    number_ses_Label = new QLabel(group);
    number_ses_Label->setObjectName(QStringLiteral("number_ses_Label"));
    // Plain text keeps a value that looks like markup from being rendered as rich text.
    number_ses_Label->setTextFormat(Qt::PlainText); // the exchange's values
    number_ses_Label->hide();
    time_session_Label = new QLabel(group);
    time_session_Label->setObjectName(QStringLiteral("time_session_Label"));
    time_session_Label->setTextFormat(Qt::PlainText);
    time_session_Label->hide();
    row->addWidget(name_session_LookCombo, 1);
    row->addWidget(new QLabel(QStringLiteral("Номер сессии:"), group));
    row->addWidget(number_ses_Label);
    row->addWidget(new QLabel(QStringLiteral("Дата проведения сессии: "), group));
    row->addWidget(time_session_Label);
    // The cast holds because buildForm gives the view a QVBoxLayout. Index 0 puts the group above
    // the header row.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, group);

    const QSignalBlocker blocker(cbxView);
    cbxView->clear();
    cbxView->addItems({ QStringLiteral("Все заявки"), QStringLiteral("Мои заявки") });
    // Filling an empty combo box selects its first item, so the choice is cleared again and the
    // view starts without a view kind.
    cbxView->setCurrentIndex(-1);
    deposit().depositButton()->hide();

    connect(name_session_LookCombo, &DropDownCombo::initPopup, this, [this] { archiveSessionsInitPopup(); });
    connect(name_session_LookCombo, &DropDownCombo::closeUp, this, [this] { archiveSessionsCloseUp(); });
}

void TUniArchView::archiveSessionsInitPopup()
{
    // The current session's number goes with the request only in the address-deal stage; otherwise
    // an empty text is sent.
    const QVariant session = m_session.inAddressDealStage() ? QVariant(QString::number(m_session.id_session))
                                                            : QVariant(QString());
    m_data.GetArchSessionsData(QStringLiteral("YES"), session);
    dataset::ClientDataSet& sessions = *m_data.arch_sess_CDS;
    // Emptying and refilling the model changes the current index several times; the blocker keeps
    // those changes from being signalled as choices of the user.
    const QSignalBlocker blocker(name_session_LookCombo);
    // Read before the rows go, because removing them also loses the current item.
    const QString chosen = name_session_LookCombo->currentText();
    m_sessionsModel->removeRows(0, m_sessionsModel->rowCount());
    // One row is appended per record, in record order. archiveSessionsCloseUp depends on this: it
    // uses the combo box's row as the record number.
    for (sessions.first(); !sessions.eof(); sessions.next()) {
        auto* name = new QStandardItem(
            platform::FormatSettings::global().valueToText(sessions.value(u"NAME_SESSION")));
        name->setData(sessions.value(u"ID_SESSION"), Qt::UserRole);
        m_sessionsModel->appendRow({ name,
            new QStandardItem(platform::FormatSettings::global().valueToText(sessions.value(u"TIME_BEGIN"))),
            new QStandardItem(
                platform::FormatSettings::global().valueToText(sessions.value(u"ID_SESSION"))) });
    }
    // Restores the earlier choice by name. If the name is no longer in the list, findText gives -1
    // and nothing is selected.
    name_session_LookCombo->setCurrentIndex(name_session_LookCombo->findText(chosen));
}

void TUniArchView::archiveSessionsCloseUp()
{
    const int item = name_session_LookCombo->currentIndex();
    dataset::ClientDataSet& sessions = *m_data.arch_sess_CDS;
    // With nothing selected, a closed dataset or a row beyond its records, the labels and the
    // stored type keep their earlier values.
    if (item < 0 || !sessions.isActive() || item >= sessions.recordCount())
        return;
    // List row and record number agree, so row 2 of the list is record 2 of the dataset, both
    // counted from 0.
    sessions.setCurrentRow(item);
    // GetFirstPage converts this text back to the session number, so it must stay a bare number
    // without a caption.
    number_ses_Label->setText(platform::FormatSettings::global().valueToText(sessions.value(u"id_session")));
    time_session_Label->setText(
        platform::FormatSettings::global().valueToText(sessions.value(u"time_begin")));
    vTypeSessionOff = sessions.value(u"id_session_type");
    number_ses_Label->show();
    time_session_Label->show();
}

void TUniArchView::GetFirstPage(int /*id_session*/, int id_trader)
{
    // The label is filled when a session is chosen, so an empty one means that there is no session
    // to load.
    if (number_ses_Label->text().isEmpty()) {
        platform::MessageBox::show(
            this, QStringLiteral("Не выбрана сессия из архива!"), {}, platform::MsgIcon::Warning);
        return;
    }
    TUniView::GetFirstPage(number_ses_Label->text().toInt(), id_trader);
}

void TUniArchView::GetLotIdGoods(QString& sIdGood, QString& sAddGood, QString& sIsAnalog) const
{
    // The base call leaves both identifiers untouched when no row is focused, while sIsAnalog is
    // assigned regardless.
    TUniView::GetLotIdGoods(sIdGood, sAddGood);
    sIsAnalog = AnalogToFromOff(
        platform::FormatSettings::global().valueToText(focusedValue(QStringLiteral("analog"))),
        vTypeSessionOff);
}

QString TUniArchView::AnalogToFromOff(const QString& analog, const QVariant& sessionType)
{
    // The sign does not matter here: "-3" and "3" both give "GOODS_ORIGINAL" in a type-4 session
    // and "OFF" in another one. "0" and text that is not a number give "OFF" whatever the type.
    bool isNumber = false;
    const int value = analog.trimmed().toInt(&isNumber);
    if (!isNumber || value == 0)
        return QStringLiteral("OFF");
    return SessionState::isType4(sessionType) ? QStringLiteral("GOODS_ORIGINAL") : QStringLiteral("OFF");
}

// lotInfoSubject in the base calls this virtually, so the lot information follows the type of the
// archive session and not that of the current one.
QVariant TUniArchView::GetSessionType() const
{
    return vTypeSessionOff;
}

void TUniArchView::cbxViewPropertiesInitPopup()
{
    TUniView::cbxViewPropertiesInitPopup();
    const QSignalBlocker blocker(cbxView);
    const QString chosen = cbxView->currentText();
    cbxView->clear();
    if (!m_session.inAddressDealStage() || m_session.iRole != 0)
        cbxView->addItems({ QStringLiteral("Все заявки"), QStringLiteral("Мои заявки") });
    else
        cbxView->addItems({ QStringLiteral("Заявки участника торгов"), QStringLiteral("Мои заявки") });
    cbxView->setCurrentIndex(cbxView->findText(chosen));
}
