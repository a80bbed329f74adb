/*
 * Keeps the marks in the "CHECK" column and the main window's send commands in step. A toggle in
 * the table is passed down from a lot to its positions, while the popup menu and the Ctrl keys
 * write all rows at once. Marking or clearing the whole table tells the main window the outcome
 * directly. Unmarking a single row leaves the outcome open, so a short timer puts off a scan of
 * the lots. The scan reads the lots' own marks and not those of their positions.
 */
#include "bidloader/entryform/LotMarks.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/session/MainWindowRequests.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

LotMarks::LotMarks(QWidget& form, LotRowsModel& rows, LotTreeView& view, MainWindowRequests& mainWindow)
    : QObject(&form)
    , m_rows(rows)
    , m_view(view)
    , m_mainWindow(mainWindow)
    , Timer1(new QTimer(this))
    , PopupActionBar1(new QMenu(&form))
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &LotMarks::Timer1Timer);
    PopupActionBar1->setObjectName(QStringLiteral("PopupActionBar1"));
    QAction* pickup = PopupActionBar1->addAction(QStringLiteral("Выделить все"));
    pickup->setObjectName(QStringLiteral("pickup"));
    connect(pickup, &QAction::triggered, this, &LotMarks::pickupClick);
    QAction* clear = PopupActionBar1->addAction(QStringLiteral("Очистить"));
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QAction::triggered, this, &LotMarks::clearClick);
    m_view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_view, &QWidget::customContextMenuRequested, this, &LotMarks::PopupActionBar1Popup);
    // The filter sees the table's key presses before the table itself handles them.
    m_view.installEventFilter(this);
}

bool LotMarks::hasColumns() const
{
    return m_rows.columnCount() > 0;
}

bool LotMarks::anyLotChecked() const
{
    // A table without the column has no marked lots.
    const int check = m_rows.columnIndex(u"CHECK");
    if (check < 0)
        return false;
    for (int lot = 0; lot < m_rows.lotCount(); ++lot) {
        const UniCell mark = m_rows.cell(m_rows.index(lot, check));
        if (mark.hasValue() && mark.value().toBool())
            return true;
    }
    return false;
}

void LotMarks::scheduleSendStateUpdate()
{
    // Starting a running timer restarts its 250 ms, so a burst of requests ends in one update, 250
    // ms after the last of them.
    Timer1->start();
}

bool LotMarks::sendStateUpdatePending() const
{
    return Timer1->isActive();
}

void LotMarks::markToggled(const QModelIndex& at)
{
    const UniCell value = m_rows.cell(at);
    const bool checked = value.hasValue() && value.value().toBool();
    // A fresh mark settles the answer at once. After an unmark other lots may still be marked, so
    // the scan is left to the timer.
    if (checked)
        m_mainWindow.showLotsMarked(true);
    else
        Timer1->start();
    const QModelIndex row = at.siblingAtColumn(0);
    // A position has no child rows, so the loop only does work for a lot. setCell does not emit
    // checkToggled, so these writes are not taken for further toggles by the user.
    for (int p = 0; p < m_rows.rowCount(row); ++p)
        m_rows.setCell(m_rows.index(p, 0, row), at.column(), UniCell::of(checked));
}

void LotMarks::markAllRows(bool checked)
{
    const int check = m_rows.columnIndex(u"CHECK");
    if (check < 0)
        return;
    for (int lot = 0; lot < m_rows.lotCount(); ++lot) {
        const QModelIndex top = m_rows.index(lot, 0);
        m_rows.setCell(top, check, UniCell::of(checked));
        for (int p = 0; p < m_rows.rowCount(top); ++p)
            m_rows.setCell(m_rows.index(p, 0, top), check, UniCell::of(checked));
    }
}

void LotMarks::pickupClick()
{
    if (!hasColumns())
        return;
    markAllRows(true);
    m_mainWindow.showLotsMarked(true);
}

void LotMarks::clearClick()
{
    if (!hasColumns())
        return;
    markAllRows(false);
    m_mainWindow.showLotsMarked(false);
}

void LotMarks::Timer1Timer()
{
    Timer1->stop();
    UpdateSendCommands();
}

void LotMarks::UpdateSendCommands()
{
    // With no lots the main window is not called and its commands stay as they are.
    if (m_rows.lotCount() == 0)
        return;
    m_mainWindow.showLotsMarked(anyLotChecked());
}

void LotMarks::PopupActionBar1Popup(const QPoint& pos)
{
    const QAbstractItemModel* shown = m_view.model();
    if (!shown || shown->rowCount() == 0)
        return;
    // A scroll area reports the menu position in its viewport's coordinates, so the viewport does
    // the mapping; mapping from the view would shift the menu by the header and frame.
    PopupActionBar1->popup(m_view.viewport()->mapToGlobal(pos));
}

bool LotMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view && event->type() == QEvent::KeyPress && hasColumns()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier)) {
            // On many keyboards plus is Shift with the equals key, so both key codes count. Only
            // Ctrl is tested for, which lets Shift or the keypad modifier be held too.
            if (key->key() == Qt::Key_Equal || key->key() == Qt::Key_Plus) {
                pickupClick();
                return true;
            }
            if (key->key() == Qt::Key_Minus) {
                clearClick();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
