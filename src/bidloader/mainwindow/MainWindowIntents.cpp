/*
 * Passes each request of the forms and views to the part of the main window that does the job. The
 * methods test m_parts first, because the references inside it exist only once attach() has filled
 * the optional; the objects behind them must outlive the requests.
 */
#include "bidloader/mainwindow/MainWindowIntents.h"

#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"

#include <QAction>

void MainWindowIntents::showBidsCount(int count)
{
    if (m_parts)
        m_parts->goodsGroups.showBidsCount(count);
}

// Visibility is a property of the action, so its tool button appears and disappears with it and
// needs no call of its own.
void MainWindowIntents::showConsigneesCommand(bool shown)
{
    if (m_parts)
        m_parts->consigneesCommand.setVisible(shown);
}

void MainWindowIntents::showLotsMarked(bool anyMarked)
{
    if (m_parts)
        m_parts->editCommands.showLotsMarked(anyMarked);
}

void MainWindowIntents::showEntryFormMarks(bool anyMarked)
{
    if (m_parts)
        m_parts->editCommands.showEntryFormMarks(anyMarked);
}

void MainWindowIntents::noLotsLeft()
{
    if (m_parts)
        m_parts->editCommands.noLotsLeft();
}

void MainWindowIntents::addressDealRowDeleted()
{
    if (m_parts)
        m_parts->clientHeader.addressDealRowDeleted();
}

void MainWindowIntents::copyStoredLotConsignees(
    int storedLotId, int localLot, const QString& unitName, bool fromArchive)
{
    if (m_parts)
        m_parts->editCommands.copyStoredLotConsignees(storedLotId, localLot, unitName, fromArchive);
}

void MainWindowIntents::ApplyEditLotClient(const StoredLotClient& lot)
{
    if (m_parts)
        m_parts->clientHeader.ApplyEditLotClient(lot);
}
