/*
 * Lets the user pick a trading session and copies its values into the shared session state and the
 * panel's labels. Opening the list reloads the sessions dataset and refills the combo; a changed
 * index moves the dataset's current row and raises a flag; closing the list acts on that flag,
 * reads the current row and tells the listeners. chooseSession takes the same path from code,
 * without a popup. Combo items and dataset rows must stay in the same order, because one index
 * serves both.
 */
#include "bidloader/mainwindow/SessionChoice.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/look/PlainHeaderView.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/PlainLabel.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/PlainToolTip.h"

#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Null and missing values become 0, as does text that is not a number, so a caller cannot tell
// them from a stored 0.
int asInt(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toInt() : 0;
}

} // namespace

// The panel starts with the combo disabled and the value labels hidden; offerSessions enables the
// first, and a completed choice shows the others.
SessionChoice::SessionChoice(SessionState& session, Tdata_Mod& data, QWidget* parent)
    : QGroupBox(parent)
    , m_session(session)
    , m_data(data)
{
    setObjectName(QStringLiteral("sessionPanel"));
    auto* layout = new QGridLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Выбор торговой  сессии"), this), 0, 0);
    name_session_LookCombo = new DropDownCombo(this);
    name_session_LookCombo->setObjectName(QStringLiteral("name_session_LookCombo"));
    name_session_LookCombo->setMinimumWidth(400);
    auto* sessions = new QStandardItemModel(0, 3, name_session_LookCombo);
    sessions->setHorizontalHeaderLabels(
        { QStringLiteral("Наименование"), QStringLiteral("Дата проведения"), QStringLiteral("Номер") });
    name_session_LookCombo->setModel(sessions);
    name_session_LookCombo->setListMaker([combo = name_session_LookCombo] {
        auto* list = new QTreeView(combo);
        list->setHeader(new PlainHeaderView(Qt::Horizontal, list));
        list->setRootIsDecorated(false);
        list->setMinimumWidth(600);
        combo->setView(list);
        // The widths are set after setView, which gives the list the combo's model and with it the
        // columns to size.
        list->setColumnWidth(0, 400);
        list->setColumnWidth(1, 110);
        list->setColumnWidth(2, 40);
    });
    name_session_LookCombo->setEnabled(false);
    layout->addWidget(name_session_LookCombo, 1, 0, 1, 1);

    number_ses_Label = plainLabel("number_ses_Label", this);
    time_session_Label = plainLabel("time_session_Label", this);
    stage_session_Label = plainLabel("stage_session_Label", this);
    cur_date_Label = plainLabel("cur_date_Label", this);
    const QList<QPair<QString, QLabel*>> values {
        { QStringLiteral("Номер сессии:"), number_ses_Label },
        { QStringLiteral("Дата проведения сессии: "), time_session_Label },
        { QStringLiteral("Стадия сессии:"), stage_session_Label },
        { QStringLiteral("Текущая биржевая дата:"), cur_date_Label },
    };
    // Places the pairs in two rows, filling downwards first. Item 1 goes to row 1 with its caption
    // in column 1 and its value in column 2; item 2 returns to row 0 with columns 3 and 4.
    for (int i = 0; i < values.size(); ++i) {
        const int row = i % 2;
        const int column = 1 + 2 * (i / 2);
        layout->addWidget(new QLabel(values[i].first, this), row, column, Qt::AlignRight);
        layout->addWidget(values[i].second, row, column + 1);
        values[i].second->setMinimumWidth(150);
        values[i].second->hide();
    }
    // Column 5 lies just past the last one used, so it takes up the spare width and the labels
    // stay together on the left.
    layout->setColumnStretch(5, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(name_session_LookCombo, &DropDownCombo::initPopup, this,
        [this] { runGuarded([this] { cxLookupComboBox1PropertiesInitPopup(); }); });
    // Fires for changes made from code as well as by the user, which chooseSession relies on;
    // fillSessionLookup blocks it while refilling.
    connect(name_session_LookCombo, &QComboBox::currentIndexChanged, this,
        [this] { runGuarded([this] { name_session_LookComboPropertiesEditValueChanged(); }); });
    connect(name_session_LookCombo, &DropDownCombo::closeUp, this,
        [this] { runGuarded([this] { cxLookupComboBox1PropertiesCloseUp(); }); });
}

// Loads nothing itself; the sessions are fetched when the list is opened.
void SessionChoice::offerSessions()
{
    name_session_LookCombo->setEnabled(true);
}

// The hold lasts until the next run of the popup handler, which lifts it after refilling the list.
void SessionChoice::holdChoice()
{
    name_session_LookCombo->setReadOnly(true);
}

// Clearing the choice hides the label but keeps its text, so this can still be true when
// showsSession is false.
bool SessionChoice::hasSessionNumber() const
{
    return !number_ses_Label->text().isEmpty();
}

// The four value labels are shown and hidden together, so one stands for all. isHidden is asked
// rather than isVisible, which would also be false while the window itself is not on screen.
bool SessionChoice::showsSession() const
{
    return !stage_session_Label->isHidden();
}

void SessionChoice::cxLookupComboBox1PropertiesInitPopup()
{
    m_data.GetSessionsData(QString());
    fillSessionLookup();
    name_session_LookCombo->setReadOnly(false);
}

// The look-up lists the rows of the sessions dataset in their order, so an item index is a row
// number. The session already chosen stays chosen when it is still offered.
void SessionChoice::fillSessionLookup()
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    // Must be read before the rows are removed, as removing them drops the combo's current item.
    const QVariant chosen = name_session_LookCombo->currentData();
    // Without the block, emptying and refilling the list would look like a change of choice: the
    // flag would be raised and choiceChanging emitted although nobody chose anything.
    const QSignalBlocker blocker(name_session_LookCombo);
    auto* model = qobject_cast<QStandardItemModel*>(name_session_LookCombo->model());
    model->removeRows(0, model->rowCount());
    const dataset::ClientDataSet& sessions = *m_data.sessions_CDS;
    const int name = sessions.fieldNo(u"NAME_SESSION");
    const int begin = sessions.fieldNo(u"TIME_BEGIN");
    const int id = sessions.fieldNo(u"ID_SESSION");
    // Stays -1 when nothing was chosen or the session is no longer offered, which leaves the combo
    // empty. With 12 chosen and the sessions 10, 11 and 12 loaded, it becomes 2.
    int chosenRow = -1;
    for (int row = 0; row < sessions.recordCount(); ++row) {
        const QVariant sessionId = sessions.valueAt(row, id);
        auto* nameItem = new QStandardItem(formats.valueToText(sessions.valueAt(row, name)));
        // The unformatted number is kept with the item, so the next refill can compare it with the
        // dataset's value.
        nameItem->setData(sessionId, Qt::UserRole);
        model->appendRow({ nameItem, new QStandardItem(formats.valueToText(sessions.valueAt(row, begin))),
            new QStandardItem(formats.valueToText(sessionId)) });
        if (chosen.isValid() && sessionId == chosen)
            chosenRow = row;
    }
    name_session_LookCombo->setCurrentIndex(chosenRow);
    // The change handler is blocked here, so the dataset's row has to be moved by hand to match
    // the combo.
    if (chosenRow >= 0)
        m_data.sessions_CDS->setCurrentRow(chosenRow);
}

void SessionChoice::name_session_LookComboPropertiesEditValueChanged()
{
    const int row = name_session_LookCombo->currentIndex();
    // A cleared combo gives index -1, which leaves the dataset's current row where it was.
    if (row >= 0 && row < m_data.sessions_CDS->recordCount())
        m_data.sessions_CDS->setCurrentRow(row);
    // Only notes that something changed. The labels and the session state wait for the list to
    // close, so several changes in a row are taken over once, with the last one winning.
    NameSessionLookComboChanged = 1;
    emit choiceChanging();
}

void SessionChoice::cxLookupComboBox1PropertiesCloseUp()
{
    // Lives until the method returns, so slots called directly by the signals below run under it
    // too.
    const PaintLock lock(window());
    // The list was closed without a change, so the labels and the state stay and no signal goes
    // out.
    if (NameSessionLookComboChanged != 1)
        return;
    // Lowered before any signal is emitted, so one change is handled once even if a slot leads
    // back here.
    NameSessionLookComboChanged = 0;
    const QList<QLabel*> labels { number_ses_Label, time_session_Label, stage_session_Label, cur_date_Label };
    // An empty text means the choice was cleared. Only the labels are hidden here; m_session keeps
    // its values, and the listeners learn of it through choiceCleared.
    if (name_session_LookCombo->currentText().isEmpty()) {
        for (QLabel* label : labels)
            label->hide();
        emit choiceCleared();
        return;
    }
    takeSessionValues();
    for (QLabel* label : labels)
        label->show();
    // Comes last, so that receivers find the session state and the labels already filled.
    emit sessionChosen();
}

// Reads the dataset's current row, so the change handler must have moved it to the chosen session
// first.
void SessionChoice::takeSessionValues()
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    const dataset::ClientDataSet& row = *m_data.sessions_CDS;
    m_session.id_session = asInt(row.value(u"id_session"));
    number_ses_Label->setText(formats.valueToText(row.value(u"id_session")));
    m_session.id_type_market = asInt(row.value(u"id_type_market"));
    m_session.id_session_stage = asInt(row.value(u"id_session_stage"));
    m_session.time_begin = formats.valueToText(row.value(u"time_begin"));
    time_session_Label->setText(m_session.time_begin);
    stage_session_Label->setText(formats.valueToText(row.value(u"name_session_stage")));
    cur_date_Label->setText(formats.valueToText(row.value(u"cur_date")));
    m_session.IS_POSSIBILITY_ADDRESS_DEALS = asInt(row.value(u"IS_POSSIBILITY_ADDRESS_DEALS"));
    // Kept as a variant, like the session type below, so that a null stays distinct from 0, which
    // asInt would not allow.
    m_session.vPriceStepPercent = row.value(u"price_step");
    name_session_LookCombo->setToolTip(
        platform::plainToolTip(formats.valueToText(row.value(u"name_session"))));
    m_session.vTypeSession = row.value(u"id_session_type");
}

void SessionChoice::chooseSession(int idSession)
{
    m_data.GetSessionsData(QString());
    fillSessionLookup();
    dataset::ClientDataSet& sessions = *m_data.sessions_CDS;
    // A successful locate also makes the found row current, and the combo's index is taken from
    // it. When the session is not found, the list has already been refilled by the time the error
    // is thrown.
    if (!sessions.locate(u"id_session", idSession))
        throw platform::UserError(
            QStringLiteral("Сессия %1 не найдена в списке текущих сессий").arg(idSession));
    // A new index runs the change handler, which raises the flag the next call needs. If the
    // refill has already selected this session, the index does not change and no new flag is
    // raised.
    name_session_LookCombo->setCurrentIndex(sessions.currentRow());
    // No popup closes here, so the closing step is called directly to take over the values and
    // emit sessionChosen.
    cxLookupComboBox1PropertiesCloseUp();
}
