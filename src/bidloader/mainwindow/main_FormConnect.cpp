// The main window's connect command: the connect sequence, then the firm header and the session
// choice offered.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "components/noticeboard/zkrMessageBoard.h"

#include <QAction>
#include <QTabWidget>

using namespace mainform;

// A false result returns before any command or page changes. The connect commands are disabled
// last, so an exception from reading the sessions or the firm header leaves them as they were.
bool Tmain_Form::ConnectToExchange()
{
    if (!m_exchangeConnect.ConnectToExchange())
        return false;
    m_sessionChoice->offerSessions();
    m_clientHeader->readFirmHeader();
    enableCommand({ commands.tbNotice, commands.seek_in_session_TB }, true);
    // The page is selected while the control is still hidden, so it first appears on the current
    // bids.
    cxPageControl1->setCurrentIndex(PageCurrentBids);
    cxPageControl1->show();
    enableCommand({ commands.tool_connect_TB, commands.Connect_DB }, false);
    return true;
}

void Tmain_Form::tbNoticeClick()
{
    m_data.MessageBoard1->Execute();
}
