// The commands on the rows of the bid-entry form on show, and what the form asks of the window as
// its lots are marked for the batch send.
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/main_Form.h"

#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/EditPageCommands.h"

void Tmain_Form::tool_add_TBClick()
{
    const OverrideCursor busy(Qt::BusyCursor);
    if (m_activePage == PageEdit && m_goodsGroups->chosenName().isEmpty())
        return;
    m_editCommands->tool_add_TBClick();
}

void Tmain_Form::showLotsMarked(bool anyMarked)
{
    m_editCommands->showLotsMarked(anyMarked);
}

void Tmain_Form::showEntryFormMarks(bool anyMarked)
{
    m_editCommands->showEntryFormMarks(anyMarked);
}

void Tmain_Form::noLotsLeft()
{
    m_editCommands->noLotsLeft();
}

void Tmain_Form::copyStoredLotConsignees(
    int storedLotId, int localLot, const QString& unitName, bool fromArchive)
{
    m_editCommands->copyStoredLotConsignees(storedLotId, localLot, unitName, fromArchive);
}

void Tmain_Form::addressDealRowDeleted()
{
    m_clientHeader->addressDealRowDeleted();
}

void Tmain_Form::ApplyEditLotClient(const StoredLotClient& lot)
{
    m_clientHeader->ApplyEditLotClient(lot);
}
