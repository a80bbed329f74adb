// The rows of the bid-entry form: lots and their positions, copying a lot into its positions,
// deleting, collapsing, and the marks for the batch send with the send commands that follow them.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"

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
    if (!lot_rows)
        return;
    const QModelIndex focused = focusedRow();
    if (!focused.isValid() || lot_rows->isLot(focused)) {
        addLot();
        return;
    }
    const QModelIndex lot = lot_rows->lotOf(focused);
    const QModelIndex position = addPosition(lot);
    SetNodeValues(lot);
    focusRow(position);
}

void TUniForm::SetNodeValues(const QModelIndex& lot)
{
    if (!lot_rows || !lot_rows->hasPositions(lot))
        return;
    const QModelIndex top = lot.siblingAtColumn(0);
    for (int p = 0; p < lot_rows->rowCount(top); ++p) {
        const QModelIndex position = lot_rows->index(p, 0, top);
        for (const UniColumnSpec& column : lot_rows->columns()) {
            if (column.record.DoNotCopy != 0)
                continue;
            const UniCell value = cell(top, column.index);
            if (cell(position, column.index) == value)
                continue;
            setCell(position, column.index, value);
            ClearDependants(column.index, position);
        }
        setPrices(position);
    }
}

void TUniForm::AddChildRow(const QModelIndex& lot)
{
    addPosition(lot);
    SetNodeValues(lot);
}

void TUniForm::DelNode()
{
    const QModelIndex row = focusedRow();
    if (!row.isValid())
        return;
    const bool addressDeals = session_state.inAddressDealStage();
    if (lot_rows->isLot(row)) {
        const UniCell lotKey = cell(row, u"id_good");
        if (lotKey.isMissing())
            return;
        uslOpl->removeLot(lotKey.value().toInt());
    } else {
        if (addressDeals)
            return;
        const QModelIndex lot = lot_rows->lotOf(row);
        if (lot_rows->rowCount(lot) == 1 && columnIndex(u"BASE_GOOD") >= 0)
            setCell(lot, u"BASE_GOOD", UniCell::null());
    }
    lot_rows->removeRows(row.row(), 1, row.parent());
    UpdateSendCommands();
    if (!hasRows())
        main_window.noLotsLeft();
    if (addressDeals)
        main_window.addressDealRowDeleted();
}

bool TUniForm::anyLotChecked() const
{
    const int check = columnIndex(u"CHECK");
    if (check < 0)
        return false;
    for (int lot = 0; lot < lot_rows->lotCount(); ++lot) {
        const UniCell mark = lot_rows->cell(lot_rows->index(lot, check));
        if (mark.hasValue() && mark.value().toBool())
            return true;
    }
    return false;
}

void TUniForm::CheckBoxChange(const QModelIndex& at)
{
    // In the address-deal stage a box can only be unchecked, and that is all it does.
    if (session_state.inAddressDealStage())
        return;
    const UniCell value = lot_rows->cell(at);
    const bool checked = value.hasValue() && value.value().toBool();
    const QModelIndex row = at.siblingAtColumn(0);
    if (at.column() == columnIndex(u"CHECK")) {
        if (checked)
            main_window.showLotsMarked(true);
        else
            Timer1->start();
        for (int p = 0; p < lot_rows->rowCount(row); ++p)
            setCell(lot_rows->index(p, 0, row), at.column(), UniCell::of(checked));
        return;
    }
    // Checking another box (the base good) on a lot gives the lot its first position.
    if (checked && lot_rows->isLot(row) && !lot_rows->hasPositions(row))
        AddChildRow(row);
}

void TUniForm::markAllRows(bool checked)
{
    const int check = columnIndex(u"CHECK");
    if (check < 0)
        return;
    for (int lot = 0; lot < lot_rows->lotCount(); ++lot) {
        const QModelIndex top = lot_rows->index(lot, 0);
        setCell(top, check, UniCell::of(checked));
        for (int p = 0; p < lot_rows->rowCount(top); ++p)
            setCell(lot_rows->index(p, 0, top), check, UniCell::of(checked));
    }
}

void TUniForm::pickupClick()
{
    if (!lot_rows)
        return;
    markAllRows(true);
    main_window.showLotsMarked(true);
}

void TUniForm::clearClick()
{
    if (!lot_rows)
        return;
    markAllRows(false);
    main_window.showLotsMarked(false);
}

void TUniForm::Timer1Timer()
{
    Timer1->stop();
    UpdateSendCommands();
}

void TUniForm::UpdateSendCommands()
{
    if (!lot_rows || lot_rows->lotCount() == 0)
        return;
    main_window.showLotsMarked(anyLotChecked());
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
    if (!lot_rows)
        return;
    SetFirmsBuyerColumn();
    main_window.showEntryFormMarks(anyLotChecked());
}

bool TUniForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxTreeList1 && event->type() == QEvent::KeyPress && lot_rows) {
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

void TUniForm::endLotEditing(const QModelIndex& lot)
{
    const QModelIndex current = cxTreeList1->currentIndex();
    if (current.isValid() && lot_rows->lotOf(current) == lot.siblingAtColumn(0))
        cxTreeList1->finishEditing(current);
}

void TUniForm::cxTreeList1Collapsed(const QModelIndex& lot)
{
    endLotEditing(lot);
    // A position hidden by the collapse keeps no focus: the commands that follow act on what is seen.
    if (focusedRow().parent() == lot.siblingAtColumn(0))
        focusRow(lot);
    lot_rows->collapseLot(lot, session_state.goodsGroupName);
}

void TUniForm::cxTreeList1Expanded(const QModelIndex& lot)
{
    lot_rows->expandLot(lot);
}

void TUniForm::cxTreeList1FocusedNodeChanged(const QModelIndex& current)
{
    if (!hasRows() || !current.isValid())
        return;
    // A finance source never set leaves the consignees command as it is.
    const UniCell financeSource = cell(current.siblingAtColumn(0), kFinanceIdColumn);
    if (financeSource.isUnset())
        return;
    main_window.showConsigneesCommand(
        financeSource.hasValue() && session_state.offersConsignees(financeSource.text()));
}
