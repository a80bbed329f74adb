// The rows of the bid-entry form: lots and their positions, deleting, collapsing, and what follows
// the focus and the check boxes.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotMarks.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"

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
    m_marks->UpdateSendCommands();
    if (!hasRows())
        m_mainWindow.noLotsLeft();
    if (addressDeals)
        m_mainWindow.addressDealRowDeleted();
}

void TUniForm::CheckBoxChange(const QModelIndex& at)
{
    // In the address-deal stage a box can only be unchecked, and that is all it does.
    if (m_sessionState.inAddressDealStage())
        return;
    if (at.column() == columnIndex(u"CHECK")) {
        m_marks->markToggled(at);
        return;
    }
    const UniCell value = m_rows->cell(at);
    const bool checked = value.hasValue() && value.value().toBool();
    const QModelIndex row = at.siblingAtColumn(0);
    // Checking another box (the base good) on a lot gives the lot its first position.
    if (checked && m_rows->isLot(row) && !m_rows->hasPositions(row))
        AddChildRow(row);
}

void TUniForm::FormShow()
{
    // Only a form made from a template has rows to speak of.
    if (!m_hasTemplate)
        return;
    SetFirmsBuyerColumn();
    m_mainWindow.showEntryFormMarks(m_marks->anyLotChecked());
}

void TUniForm::cxTreeList1Collapsed(const QModelIndex& lot)
{
    cxTreeList1->finishLotEditing(lot);
    // A position hidden by the collapse keeps no focus: the commands that follow act on what is seen.
    if (focusedRow().parent() == lot.siblingAtColumn(0))
        cxTreeList1->focusRow(lot);
    m_rows->collapseLot(lot, m_sessionState.goodsGroupName);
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
