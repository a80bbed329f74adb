/*
 * Carries out the commands of the bid-entry page: adding, deleting and sending rows, start prices,
 * consignees and the state of the send commands. Each row or send command first asks
 * GoodsGroupForms for the form on show and does nothing, or tells the user, when there is none.
 * Sending goes through the form's sender and then calls m_bidSent, so the window hears of it only
 * after the sender has returned. The marks on lots decide between single and batch sending:
 * whichever method reports them enables one and disables the other.
 */
#include "bidloader/mainwindow/EditPageCommands.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/MainCommands.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "bidloader/session/SessionState.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

#include <QAction>

EditPageCommands::EditPageCommands(SessionState& session, Tdata_Mod& data, GoodsGroupForms& forms,
    const MainCommands& commands, QWidget* window, std::function<void()> bidSent)
    : m_session(session)
    , m_data(data)
    , m_forms(forms)
    , m_commands(commands)
    , m_window(window)
    , m_bidSent(std::move(bidSent))
{
}

void EditPageCommands::tool_add_TBClick()
{
    if (TUniForm* form = m_forms.getUniFormObj())
        form->AddRow();
}

void EditPageCommands::deleteFocusedFormRow()
{
    TUniForm* form = m_forms.getUniFormObj();
    if (!form || !form->hasFocusedRow()) {
        platform::MessageBox::show(m_window, QStringLiteral("Не выбрана запись для удаления!"));
        return;
    }
    form->DelNode();
}

void EditPageCommands::tool_send_TBClick()
{
    TUniForm* form = m_forms.getUniFormObj();
    if (!form)
        return;
    // When SendBid throws, m_bidSent is not called; the same holds for the packet below.
    form->sender().SendBid();
    m_bidSent();
}

QString EditPageCommands::SendBidsPacketMain(
    int viIdSession, const std::function<void(const QString&)>& AddPacketLog)
{
    TUniForm* form = m_forms.getUniFormObj();
    if (!form)
        return {};
    // -1 stands for the session currently chosen; another value is sent to as it is.
    const int session = viIdSession == -1 ? m_session.id_session : viIdSession;
    const QString totals = form->sender().SendBidsPacket(session, AddPacketLog);
    m_bidSent();
    return totals;
}

void EditPageCommands::packet_TBClick()
{
    if (m_batchSend)
        m_batchSend->ShowWithEmptyLog();
}

void EditPageCommands::set_start_price_TBClick()
{
    // The form last made decides whether there is anything to price, but the prices are set in the
    // form on show, which is asked for separately.
    const TUniForm* last = m_forms.lastMade();
    if (!last || !last->hasVisibleColumn())
        return;
    const OverrideCursor busy(Qt::BusyCursor);
    if (TUniForm* shown = m_forms.getUniFormObj())
        shown->prices().SetAddrQuotaPrice();
}

void EditPageCommands::editConsigneesOfFocusedLot()
{
    TUniForm* form = m_forms.getUniFormObj();
    if (!form || !firmsCargo)
        return;
    form->dictionaries().LoadComboFinanceFirmCargo();
    // The consignees belong to the lot, whichever of its rows is focused.
    const QModelIndex lot = form->focusedLot();
    if (!lot.isValid())
        return;
    const UniCell unit = form->cell(lot, u"Name_ed_izm");
    // The unit is handed on to the consignee window, so that window is not opened until the field
    // is filled.
    if (unit.isEmpty()) {
        platform::MessageBox::show(m_window, QStringLiteral("Заполните поле единица измерения"));
        return;
    }
    const UniCell lotId = form->cell(lot, u"Id_good");
    bool isNumber = false;
    const int localId = lotId.value().toInt(&isNumber);
    // The identifier is what ties the consignees to the lot. A cell that is no number would
    // convert to 0 and name a wrong lot, so the command ends with an error instead.
    if (!isNumber)
        throw platform::Error(QStringLiteral("The focused lot has no local identifier (\"id_good\" is '%1')")
                                  .arg(lotId.text()));
    firmsCargo().ShowForLot(localId, unit.text(), m_session.time_begin);
}

void EditPageCommands::copyStoredLotConsignees(
    int storedLotId, int localLot, const QString& unitName, bool fromArchive)
{
    if (!m_consigneeStore)
        return;
    // The session state gives the number of copies: 0 copies nothing, and 2 makes the same call
    // twice.
    for (int copy = m_session.storedLotConsigneeCopies(fromArchive); copy > 0; --copy)
        m_consigneeStore->CopyEditCargo(
            m_data, m_session, m_session.time_begin, storedLotId, localLot, unitName, fromArchive ? 1 : 0);
}

void EditPageCommands::setBtnFirmCargoUniForm()
{
    // Hidden first, because the step below leaves the button alone when no row is focused or the
    // row has no finance source.
    m_commands.btnFirmsCargoTB->setVisible(false);
    if (m_forms.lastMade())
        followFinanceSourceOfFocusedRow();
}

void EditPageCommands::followFinanceSourceOfFocusedRow()
{
    TUniForm* shown = m_forms.getUniFormObj();
    if (!shown || !shown->hasFocusedRow())
        return;
    const QString financeSource = shown->focusedFinanceSource();
    // An empty source keeps the button as it was; only a named one shows or hides it.
    if (!financeSource.isEmpty())
        m_commands.btnFirmsCargoTB->setVisible(m_session.offersConsignees(financeSource));
}

void EditPageCommands::showLotsMarked(bool anyMarked)
{
    // Batch and single sending exclude each other: with a lot marked only the batch command is on,
    // with none only the single one.
    mainform::enableCommand({ m_commands.packet_TB }, anyMarked);
    mainform::enableCommand({ m_commands.tool_send_TB }, !anyMarked);
    if (!anyMarked)
        mainform::hideWindow(m_batchSend);
}

void EditPageCommands::showEntryFormMarks(bool anyMarked)
{
    mainform::enableCommand({ m_commands.packet_TB }, anyMarked);
    mainform::enableCommand({ m_commands.tool_send_TB, m_commands.tool_send }, !anyMarked);
    // Without marks there is nothing to send as a batch, so the window goes and its log with it.
    if (!anyMarked && m_batchSend)
        m_batchSend->HideAndClearLog();
}

void EditPageCommands::noLotsLeft()
{
    mainform::enableCommand({ m_commands.packet_TB }, false);
    // The batch window's clear and exit: no session stays ticked for a batch that is gone.
    if (m_batchSend) {
        // The ticks are cleared separately, before the window is hidden along with its log.
        m_batchSend->ClearTicksAndLog();
        m_batchSend->HideAndClearLog();
    }
    // With no lots there are no marks either, so single sending is on again.
    mainform::enableCommand({ m_commands.tool_send_TB }, true);
}
