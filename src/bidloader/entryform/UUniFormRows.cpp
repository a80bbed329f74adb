// The rows of the bid-entry form: lots and their positions, copying a lot into its positions,
// deleting, collapsing, and the marks for the batch send with the send commands that follow them.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

void TUniForm::buildPopupMenu()
{
    PopupActionBar1 = new QMenu(this);
    PopupActionBar1->setObjectName(QStringLiteral("PopupActionBar1"));
    QAction* pickup = PopupActionBar1->addAction(QStringLiteral("Выделить все"));
    pickup->setObjectName(QStringLiteral("pickup"));
    connect(pickup, &QAction::triggered, this, &TUniForm::pickupClick);
    QAction* clear = PopupActionBar1->addAction(QStringLiteral("Очистить"));
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QAction::triggered, this, &TUniForm::clearClick);
    cxTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxTreeList1, &QWidget::customContextMenuRequested, this, &TUniForm::PopupActionBar1Popup);
    cxTreeList1->installEventFilter(this);
}

void TUniForm::followRows()
{
    connect(cxTreeList1, &QTreeView::collapsed, this, &TUniForm::cxTreeList1Collapsed);
    connect(cxTreeList1, &QTreeView::expanded, this, &TUniForm::cxTreeList1Expanded);
    connect(cxTreeList1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TUniForm::cxTreeList1FocusedNodeChanged);
}

void TUniForm::AddRow()
{
    if (!m_hasTemplate)
        return;
    const QModelIndex focused = focusedRow();
    if (!focused.isValid() || m_rows->isLot(focused)) {
        addLot();
        return;
    }
    const QModelIndex lot = m_rows->lotOf(focused);
    const QModelIndex position = addPosition(lot);
    m_rules->SetNodeValues(lot);
    cxTreeList1->focusRow(position);
}

void TUniForm::AddChildRow(const QModelIndex& lot)
{
    addPosition(lot);
    m_rules->SetNodeValues(lot);
}

void TUniForm::DelNode()
{
    const QModelIndex row = focusedRow();
    if (!row.isValid())
        return;
    const bool addressDeals = m_sessionState.inAddressDealStage();
    if (m_rows->isLot(row)) {
        const UniCell lotKey = cell(row, u"id_good");
        if (lotKey.isMissing())
            return;
        m_records->removeLot(lotKey.value().toInt());
    } else {
        if (addressDeals)
            return;
        const QModelIndex lot = m_rows->lotOf(row);
        if (m_rows->rowCount(lot) == 1 && columnIndex(u"BASE_GOOD") >= 0)
            setCell(lot, u"BASE_GOOD", UniCell::null());
    }
    m_rows->removeRows(row.row(), 1, row.parent());
    UpdateSendCommands();
    if (!hasRows())
        m_mainWindow.noLotsLeft();
    if (addressDeals)
        m_mainWindow.addressDealRowDeleted();
}

bool TUniForm::anyLotChecked() const
{
    const int check = columnIndex(u"CHECK");
    if (check < 0)
        return false;
    for (int lot = 0; lot < m_rows->lotCount(); ++lot) {
        const UniCell mark = m_rows->cell(m_rows->index(lot, check));
        if (mark.hasValue() && mark.value().toBool())
            return true;
    }
    return false;
}

void TUniForm::CheckBoxChange(const QModelIndex& at)
{
    // In the address-deal stage a box can only be unchecked, and that is all it does.
    if (m_sessionState.inAddressDealStage())
        return;
    const UniCell value = m_rows->cell(at);
    const bool checked = value.hasValue() && value.value().toBool();
    const QModelIndex row = at.siblingAtColumn(0);
    if (at.column() == columnIndex(u"CHECK")) {
        if (checked)
            m_mainWindow.showLotsMarked(true);
        else
            Timer1->start();
        for (int p = 0; p < m_rows->rowCount(row); ++p)
            setCell(m_rows->index(p, 0, row), at.column(), UniCell::of(checked));
        return;
    }
    // Checking another box (the base good) on a lot gives the lot its first position.
    if (checked && m_rows->isLot(row) && !m_rows->hasPositions(row))
        AddChildRow(row);
}

void TUniForm::markAllRows(bool checked)
{
    const int check = columnIndex(u"CHECK");
    if (check < 0)
        return;
    for (int lot = 0; lot < m_rows->lotCount(); ++lot) {
        const QModelIndex top = m_rows->index(lot, 0);
        setCell(top, check, UniCell::of(checked));
        for (int p = 0; p < m_rows->rowCount(top); ++p)
            setCell(m_rows->index(p, 0, top), check, UniCell::of(checked));
    }
}

void TUniForm::pickupClick()
{
    if (!m_hasTemplate)
        return;
    markAllRows(true);
    m_mainWindow.showLotsMarked(true);
}

void TUniForm::clearClick()
{
    if (!m_hasTemplate)
        return;
    markAllRows(false);
    m_mainWindow.showLotsMarked(false);
}

void TUniForm::Timer1Timer()
{
    Timer1->stop();
    UpdateSendCommands();
}

void TUniForm::UpdateSendCommands()
{
    if (!m_hasTemplate || m_rows->lotCount() == 0)
        return;
    m_mainWindow.showLotsMarked(anyLotChecked());
}

void TUniForm::PopupActionBar1Popup(const QPoint& pos)
{
    if (!hasRows())
        return;
    PopupActionBar1->popup(cxTreeList1->viewport()->mapToGlobal(pos));
}

void TUniForm::FormShow()
{
    // Only a form made from a template has rows to speak of.
    if (!m_hasTemplate)
        return;
    SetFirmsBuyerColumn();
    m_mainWindow.showEntryFormMarks(anyLotChecked());
}

bool TUniForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxTreeList1 && event->type() == QEvent::KeyPress && m_hasTemplate) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier)) {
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
    return QWidget::eventFilter(watched, event);
}

void TUniForm::cxTreeList1Collapsed(const QModelIndex& lot)
{
    cxTreeList1->finishLotEditing(lot);
    // A position hidden by the collapse keeps no focus: the commands that follow act on what is seen.
    if (focusedRow().parent() == lot.siblingAtColumn(0))
        cxTreeList1->focusRow(lot);
    m_rows->collapseLot(lot, m_mainWindow.goodsGroupName());
}

void TUniForm::cxTreeList1Expanded(const QModelIndex& lot)
{
    m_rows->expandLot(lot);
}

void TUniForm::cxTreeList1FocusedNodeChanged(const QModelIndex& current)
{
    if (!hasRows() || !current.isValid())
        return;
    // A finance source never set leaves the consignees command as it is.
    const UniCell financeSource = cell(current.siblingAtColumn(0), kFinanceIdColumn);
    if (financeSource.isUnset())
        return;
    m_mainWindow.showConsigneesCommand(
        financeSource.hasValue() && m_sessionState.offersConsignees(financeSource.text()));
}
