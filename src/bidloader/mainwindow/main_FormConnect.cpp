// The main window's connect command: the connect sequence, then the firm header and the session
// choice offered.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/ExchangeConnect.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "platform/FormatSettings.h"

#include <QAction>
#include <QTabWidget>

using namespace mainform;

namespace {

constexpr int kBrokerFirmType = 2;

} // namespace

bool Tmain_Form::ConnectToExchange()
{
    if (!exchange_connect.ConnectToExchange())
        return false;
    name_session_LookCombo->setEnabled(true);

    dataset::ClientDataSet& firm = *data_module.firm_name_CDS;
    firm.close();
    firm.params().setValue(0, session_state.id_firm);
    firm.params().setValue(1, session_state.id_trader);
    firm.open();
    FillFirmHeader();
    session_state.firm_is_broker = firm.value(u"id_firm_type").toInt() == kBrokerFirmType;
    session_state.reg_number_broker
        = platform::FormatSettings::global().valueToText(firm.value(u"reg_number"));

    enableCommand({ commands.tbNotice, commands.seek_in_session_TB }, true);
    return true;
}

void Tmain_Form::FillFirmHeader()
{
    const dataset::ClientDataSet& firm = *data_module.firm_name_CDS;
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    try {
        cxGrid1->showTrader(
            formats.valueToText(firm.value(u"fio")), formats.valueToText(firm.value(u"trader_reg_num")));
        cxGrid1->showFirm(
            formats.valueToText(firm.value(u"name_sh")), formats.valueToText(firm.value(u"reg_number")));
    } catch (...) {
        GetFirmBranchData();
        throw;
    }
    GetFirmBranchData();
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
