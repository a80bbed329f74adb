// The commands on the rows of the bid-entry form on show, and what the form asks of the window as
// its lots are marked for the batch send.
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"

#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "platform/gui/MessageBox.h"

#include <QTabWidget>

using namespace mainform;

void Tmain_Form::tool_add_TBClick()
{
    const OverrideCursor busy(Qt::BusyCursor);
    if (m_activePage == PageEdit && m_goodsGroups->chosenName().isEmpty())
        return;
    m_editCommands->tool_add_TBClick();
}

void Tmain_Form::showLotsMarked(bool anyMarked)
{
    enableCommand({ commands.packet_TB }, anyMarked);
    enableCommand({ commands.tool_send_TB }, !anyMarked);
    if (!anyMarked)
        hideWindow(MultySessionsForm);
}

void Tmain_Form::showEntryFormMarks(bool anyMarked)
{
    enableCommand({ commands.packet_TB }, anyMarked);
    enableCommand({ commands.tool_send_TB, commands.tool_send }, !anyMarked);
    if (!anyMarked && MultySessionsForm)
        MultySessionsForm->HideAndClearLog();
}

void Tmain_Form::noLotsLeft()
{
    enableCommand({ commands.packet_TB }, false);
    // The batch window's clear and exit: no session stays ticked for a batch that is gone.
    if (MultySessionsForm) {
        MultySessionsForm->ClearTicksAndLog();
        MultySessionsForm->HideAndClearLog();
    }
    enableCommand({ commands.tool_send_TB }, true);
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
