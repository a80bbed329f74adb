// The main window's send commands: one lot to the chosen session, and the batch send.
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/main_Form.h"

// Sends through the entry form now in use; with no form there is no lot to send, and nothing is
// noted as sent.
void Tmain_Form::tool_send_TBClick()
{
    TUniForm* form = getUniFormObj();
    if (!form)
        return;
    form->sender().SendBid();
    noteSentBid(m_session.sessionNumberText());
}

void Tmain_Form::packet_TBClick()
{
    if (MultySessionsForm)
        MultySessionsForm->ShowWithEmptyLog();
}

// Runs the batch through the entry form's sender and returns its totals, or an empty string when
// there is no form. A viIdSession of -1 stands for the session chosen in the window; another value
// is passed on unchanged.
QString Tmain_Form::SendBidsPacketMain(
    int viIdSession, const std::function<void(const QString&)>& AddPacketLog)
{
    TUniForm* form = getUniFormObj();
    if (!form)
        return {};
    const int session = viIdSession == -1 ? m_session.id_session : viIdSession;
    const QString totals = form->sender().SendBidsPacket(session, AddPacketLog);
    noteSentBid(m_session.sessionNumberText());
    return totals;
}
