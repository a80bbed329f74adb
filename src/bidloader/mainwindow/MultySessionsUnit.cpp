/*
 * Shows a list of sessions with tick boxes above a log, and calls the given send function for each
 * ticked session. A load runs the query in getMultySess_CDS and copies its rows into
 * multySess_CDS, the model behind the grid, where the ticks live. Changes of a tick by the user
 * are counted in iCheckCount, which decides whether "Подать" is enabled; changes made by the code
 * run under ticks_set_by_window and are not counted. Sending walks the model from top to bottom,
 * and lines reach the log through AppendLog().
 */
#include "bidloader/mainwindow/MultySessionsUnit.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/CentreOnOwner.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The positions of the columns in the model. The header labels and the items of each appended row
// are given in this same order, so all three change together.
enum Column { CheckColumn, NameColumn, DateColumn, NumberColumn };

// Room for a session's name beyond its header, and the first height: about a dozen sessions above
// a log of a few lines.
constexpr int kNameRoomInCharacters = 30;
constexpr int kFirstHeight = 480;

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

// Only editing of the text is switched off. An item made checkable afterwards still reacts to
// clicks on its box.
QStandardItem* readOnlyItem(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

// The window flags name the minimise and close buttons but no maximise button. The grid and the
// buttons are built before resize(), because firstSize() measures the header, the layout and the
// button bar.
TMultySessionsForm::TMultySessionsForm(Tdata_Mod& data, SendToSession sendToSession, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , data_mod(data)
    , send_to_session(std::move(sendToSession))
    , getMultySess_CDS(new dataset::ClientDataSet(this))
{
    setObjectName(QStringLiteral("MultySessionsForm"));
    setWindowTitle(QStringLiteral("Пакетная подача заявок"));
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    getMultySess_CDS->setObjectName(QStringLiteral("getMultySess_CDS"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(buildGrid());
    cxRichEdit1 = new QTextEdit(splitter);
    cxRichEdit1->setObjectName(QStringLiteral("cxRichEdit1"));
    cxRichEdit1->setReadOnly(true);
    cxRichEdit1->setAcceptRichText(false);
    cxRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    splitter->addWidget(cxRichEdit1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buildButtons());
    resize(firstSize());
}

QSize TMultySessionsForm::firstSize() const
{
    // Every column shows whole without a sideways scroll bar: the fixed columns at their header's
    // width (their values are narrower), and the session's name with room for a long one.
    const QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    int columns = 0;
    for (int column = 0; column < multySess_CDS->columnCount(); ++column)
        columns += header->sectionSizeHint(column);
    // With characters 7 pixels wide on average, the name column gets 30 * 7 = 210 pixels on top of
    // its header's width.
    columns += fontMetrics().averageCharWidth() * kNameRoomInCharacters;
    // The frame counts twice, for the left and right edges, and the vertical scroll bar is allowed
    // for even while the list is short enough to do without it.
    const int grid = columns + 2 * cxGrid1DBTableView1->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, cxGrid1DBTableView1) + 2;
    const QMargins margins = layout()->contentsMargins();
    const int width
        = margins.left() + grid + layout()->spacing() + button_bar->sizeHint().width() + margins.right();
    // The fixed height is a lower limit: a layout asking for 300 pixels gets 480, one asking for
    // 600 gets 600.
    return { width, std::max(sizeHint().height(), kFirstHeight) };
}

TMultySessionsForm::~TMultySessionsForm() = default;

QWidget* TMultySessionsForm::buildGrid()
{
    multySess_CDS = new QStandardItemModel(0, 4, this);
    multySess_CDS->setObjectName(QStringLiteral("multySess_CDS"));
    multySess_CDS->setHorizontalHeaderLabels({ QStringLiteral("Выбор"), QStringLiteral("Наименование сессии"),
        QStringLiteral("Дата сессии"), QStringLiteral("Номер сессии") });
    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(multySess_CDS);
    cxGrid1DBTableView1->verticalHeader()->hide();
    QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    // The name takes the room left; the other columns are as wide as their header or their values.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call without a column, which sets the mode of the whole header and would
    // undo the stretch.
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    cxGrid1DBTableView1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1DBTableView1->setWordWrap(true);
    cxGrid1DBTableView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model emits itemChanged for changes made by code as well as by clicks; the slot tells
    // them apart by ticks_set_by_window.
    connect(multySess_CDS, &QStandardItemModel::itemChanged, this,
        &TMultySessionsForm::check_ColumnPropertiesChange);

    pickup = new QAction(QStringLiteral("Выделить все"), cxGrid1DBTableView1);
    pickup->setObjectName(QStringLiteral("pickup"));
    clear = new QAction(QStringLiteral("Очистить"), cxGrid1DBTableView1);
    clear->setObjectName(QStringLiteral("clear"));
    // With the ActionsContextMenu policy Qt builds the right-click menu from the actions added to
    // the widget, so these two need no menu object.
    cxGrid1DBTableView1->addActions({ pickup, clear });
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(pickup, &QAction::triggered, this, &TMultySessionsForm::pickupClick);
    connect(clear, &QAction::triggered, this, &TMultySessionsForm::clear_BtnClick);
    return cxGrid1DBTableView1;
}

QWidget* TMultySessionsForm::buildButtons()
{
    auto* bar = new QWidget(this);
    button_bar = bar;
    load_Btn = button("load_Btn", QStringLiteral("Загрузить сессии"), bar);
    // Stays hidden; loading is started by ReloadSessions() and by showEvent() instead.
    load_Btn->hide();
    exec_Btn = button("exec_Btn", QStringLiteral("Подать"), bar);
    // Disabled at first, until the user ticks a session or EnableSend(true) is called.
    exec_Btn->setEnabled(false);
    exit_Btn = button("exit_Btn", QStringLiteral("Выход"), bar);
    clear_Btn = button("clear_Btn", QStringLiteral("Очистить"), bar);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* each : { load_Btn, exec_Btn, exit_Btn, clear_Btn })
        layout->addWidget(each);
    layout->addStretch(1);
    // Loading and sending go through runGuarded() because they talk to the exchange; leaving and
    // clearing touch only the window and are connected directly.
    connect(load_Btn, &QPushButton::clicked, this, [this] { runGuarded([this] { load_BtnClick(); }); });
    connect(exec_Btn, &QPushButton::clicked, this, [this] { runGuarded([this] { exec_BtnClick(); }); });
    connect(exit_Btn, &QPushButton::clicked, this, &TMultySessionsForm::exit_BtnClick);
    connect(clear_Btn, &QPushButton::clicked, this, &TMultySessionsForm::clear_BtnClick);
    return bar;
}

// Not guarded here, so an error raised by the load goes on to the caller.
void TMultySessionsForm::ReloadSessions()
{
    load_BtnClick();
}

void TMultySessionsForm::load_BtnClick()
{
    // The session chosen in the main window is the current row of the sessions; before a choice
    // there is nothing to offer sessions for.
    const dataset::ClientDataSet& sessions = *data_mod.sessions_CDS;
    if (!sessions.isActive() || sessions.currentRow() < 0)
        return;
    LoadMultySessions(sessions.value(u"name_session").toString(), sessions.value(u"id_session_type"));
}

// Asks for the sessions and rebuilds the grid's rows from the answer. The old rows are removed
// only after open() has returned, so an exception from the query leaves the former list on show.
void TMultySessionsForm::LoadMultySessions(const QString& nameSession, const QVariant& idTypeSession)
{
    // Counted before the query runs, so a load that fails counts too.
    ++iLoadCount;
    getMultySess_CDS->close();
    // The parameters are made anew from the provider's specification, so their values must be set
    // after this call and before open().
    datamod::recreateParams(*getMultySess_CDS, datamod::providerSpec(datamod::Provider::multySessions));
    getMultySess_CDS->setRemoteServer(&data_mod.SoapConnection1);
    getMultySess_CDS->params().setValue(u"vsNameSession", nameSession);
    getMultySess_CDS->params().setValue(u"viIdTypeSession", idTypeSession);
    getMultySess_CDS->open();

    const platform::FormatSettings& formats = platform::FormatSettings::global();
    const dataset::ClientDataSet& rows = *getMultySess_CDS;
    const int name = rows.fieldNo(u"name_session");
    const int date = rows.fieldNo(u"date_reg");
    // The tick column is optional: a negative index means the answer has no check_box, and then
    // the rows start unticked.
    const int ticked = rows.fieldIndex(u"check_box");
    const int number = rows.fieldNo(u"id_session");
    // The former value is kept and put back at the end, so if the flag was already up, it stays up
    // for the code that raised it.
    const bool wasSet = std::exchange(ticks_set_by_window, true);
    multySess_CDS->removeRows(0, multySess_CDS->rowCount());
    for (int row = 0; row < rows.recordCount(); ++row) {
        auto* tick = readOnlyItem(QString(), Qt::AlignCenter);
        tick->setCheckable(true);
        // Ticks the exchange sends come as they are; they are not counted as the user's.
        const bool tickedByExchange = ticked >= 0 && rows.valueAt(row, ticked).toInt() == 1;
        tick->setCheckState(tickedByExchange ? Qt::Checked : Qt::Unchecked);
        auto* sessionNumber = readOnlyItem(formats.valueToText(rows.valueAt(row, number)), Qt::AlignCenter);
        // The raw number is kept beside the displayed text. exec_BtnClick() reads it from here, so
        // the display format has no influence on the number sent.
        sessionNumber->setData(rows.valueAt(row, number), Qt::UserRole);
        multySess_CDS->appendRow({ tick, readOnlyItem(formats.valueToText(rows.valueAt(row, name))),
            readOnlyItem(formats.valueToText(rows.valueAt(row, date)), Qt::AlignCenter), sessionNumber });
    }
    ticks_set_by_window = wasSet;
}

// Loads only when there is nothing to show: a list with rows is kept, while an empty answer is
// asked for again at the next showing.
void TMultySessionsForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!getMultySess_CDS->isActive() || getMultySess_CDS->isEmpty())
        runGuarded([this] { load_BtnClick(); });
}

// Visibility is read before showNormal(), which changes it. A window that was already open, even
// minimised, is not centred again and stays where the user put it.
void TMultySessionsForm::ShowWithEmptyLog()
{
    // Placed once its size is settled, which the first showing does.
    const bool wasHidden = !isVisible();
    showNormal();
    if (wasHidden)
        centreOnOwner(*this);
    raise();
    cxRichEdit1->clear();
}

void TMultySessionsForm::HideAndClearLog()
{
    hide();
    cxRichEdit1->clear();
}

void TMultySessionsForm::ClearTicksAndLog()
{
    clear_BtnClick();
}

void TMultySessionsForm::AppendLog(const QString& line)
{
    // Plain insertion: append() would take a line that looks like markup for markup.
    QTextCursor end(cxRichEdit1->document());
    end.movePosition(QTextCursor::End);
    // An empty document already has one block, and the first line goes into it. Starting a block
    // for it as well would put a blank line at the top of the log.
    if (!cxRichEdit1->document()->isEmpty())
        end.insertBlock();
    end.insertText(line);
    // ensureCursorVisible() scrolls to the widget's own cursor, so that one is moved to the end
    // first. A selection the user made in the log is lost by this.
    cxRichEdit1->setTextCursor(end);
    cxRichEdit1->ensureCursorVisible();
}

// Sets the button without looking at the ticks. The user's next change of a tick decides it again
// from iCheckCount.
void TMultySessionsForm::EnableSend(bool enabled)
{
    exec_Btn->setEnabled(enabled);
}

// The row must exist: the model returns null outside its range, and the callers use the result
// untested.
QStandardItem* TMultySessionsForm::tickOf(int row) const
{
    return multySess_CDS->item(row, CheckColumn);
}

// Leaves iCheckCount alone, since the slot ignores changes made under the flag; the callers set
// the count themselves. The last row is the current one afterwards.
void TMultySessionsForm::setAllTicks(bool ticked)
{
    const bool wasSet = std::exchange(ticks_set_by_window, true);
    for (int row = 0; row < multySess_CDS->rowCount(); ++row) {
        cxGrid1DBTableView1->setCurrentIndex(multySess_CDS->index(row, CheckColumn));
        tickOf(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    ticks_set_by_window = wasSet;
}

// Keeps the count of ticks the user set. Ticking two sessions gives 2 and enables the button;
// unticking both brings it back to 0 and disables it.
void TMultySessionsForm::check_ColumnPropertiesChange(QStandardItem* item)
{
    if (ticks_set_by_window || item->column() != CheckColumn)
        return;
    if (item->checkState() == Qt::Checked)
        ++iCheckCount;
    else if (iCheckCount > 0)
        --iCheckCount;
    exec_Btn->setEnabled(iCheckCount > 0);
}

// Ticks all rows and sets the count to match: with five sessions it becomes 5, and unticking one
// by hand then gives 4. For an empty list the count is 0 and the button is left as it was.
void TMultySessionsForm::pickupClick()
{
    iCheckCount = 0;
    setAllTicks(true);
    if (multySess_CDS->rowCount() > 0) {
        iCheckCount = multySess_CDS->rowCount();
        exec_Btn->setEnabled(true);
    }
}

// Serves the button, the context menu and ClearTicksAndLog(). The count is reset here because
// setAllTicks() does not do it.
void TMultySessionsForm::clear_BtnClick()
{
    setAllTicks(false);
    exec_Btn->setEnabled(false);
    cxRichEdit1->clear();
    iCheckCount = 0;
}

// Sends to the sessions one after another within this call. An exception from one send ends the
// loop, and the sessions below it are not tried.
void TMultySessionsForm::exec_BtnClick()
{
    if (multySess_CDS->rowCount() == 0)
        return;
    cxRichEdit1->clear();
    // Paints the emptied log at once; an ordinary update would wait until control is back in the
    // event loop.
    cxRichEdit1->repaint();
    for (int row = 0; row < multySess_CDS->rowCount(); ++row) {
        // The ticks in the model decide, not iCheckCount, so sessions ticked by the exchange are
        // sent to as well.
        if (tickOf(row)->checkState() != Qt::Checked)
            continue;
        // The text the send returns is not shown here: the per-lot lines are in the log already.
        send_to_session(multySess_CDS->item(row, NumberColumn)->data(Qt::UserRole).toInt());
    }
}

// Ticks and log are kept for the next showing, unlike in HideAndClearLog().
void TMultySessionsForm::exit_BtnClick()
{
    hide();
}
