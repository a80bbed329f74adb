// The main window's connect command: the connect sequence, then the firm header and the session
// choice offered.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/ExchangeConnect.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "platform/FormatSettings.h"

#include <QAction>
#include <QTabWidget>

using namespace mainform;

namespace {

constexpr int kBrokerFirmType = 2;

// A field of the firm header; empty when the header has no such field.
QString firmField(const dataset::ClientDataSet& firm, const char16_t* name)
{
    return firm.isActive() && firm.fieldIndex(name) >= 0
        ? platform::FormatSettings::global().valueToText(firm.value(name))
        : QString();
}

} // namespace

bool Tmain_Form::ConnectToExchange()
{
    if (!exchange_connect.ConnectToExchange())
        return false;
    sessionPanel->offerSessions();

    dataset::ClientDataSet& firm = *data_module.firm_name_CDS;
    firm.close();
    firm.params().setValue(0, session_state.id_firm);
    firm.params().setValue(1, session_state.id_trader);
    firm.open();
    session_state.nameTrader = firmField(firm, u"fio");
    session_state.nameSaler = firmField(firm, u"name_sh");
    clientHeader->FillFirmHeader();
    session_state.firm_is_broker = firm.value(u"id_firm_type").toInt() == kBrokerFirmType;
    session_state.reg_number_broker
        = platform::FormatSettings::global().valueToText(firm.value(u"reg_number"));

    enableCommand({ commands.tbNotice, commands.seek_in_session_TB }, true);
    return true;
}

bool Tmain_Form::connectAndShowPages()
{
    if (!ConnectToExchange())
        return false;
    cxPageControl1->setCurrentIndex(PageCurrentBids);
    cxPageControl1->show();
    enableCommand({ commands.tool_connect_TB, commands.Connect_DB }, false);
    return true;
}

void Tmain_Form::Connect_DBClick()
{
    connectAndShowPages();
}

void Tmain_Form::tbNoticeClick()
{
    data_module.MessageBoard1->Execute();
}
