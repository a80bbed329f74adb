/*
 * Answers the bid-entry form's questions by reading the main window's session and the data module
 * at the moment of each call, keeping no copy. Every method tolerates a main window that does not
 * exist yet or any more: queries return a neutral value and commands do nothing.
 */
#include "bidloader/UniFormHost.h"

#include "bidloader/GridColumn.h"
#include "bidloader/data_Unit.h"
#include "bidloader/main_Form.h"
#include "platform/FormatSettings.h"

#include <QAction>
#include <QLabel>
#include <QTableView>

namespace {

// Text of one field of the firm data set, formatted by the global format settings.
QString firmHeaderField(const char16_t* name)
{
    // The checks run left to right, so the data set is touched only when the module exists, and
    // the value is read only when the set is active and has the field. Otherwise the text is
    // empty.
    if (!data_Mod || !data_Mod->firm_name_CDS->isActive() || data_Mod->firm_name_CDS->fieldIndex(name) < 0)
        return {};
    return platform::FormatSettings::global().valueToText(data_Mod->firm_name_CDS->value(name));
}

} // namespace

int MainWindowHost::idTypeMarket() const
{
    return main_Form ? main_Form->session().id_type_market : 0;
}

int MainWindowHost::sessionStage() const
{
    return main_Form ? main_Form->session().id_session_stage : 0;
}

QVariant MainWindowHost::sessionType() const
{
    return main_Form ? main_Form->session().vTypeSession : QVariant();
}

QVariant MainWindowHost::priceStepPercent() const
{
    return main_Form ? main_Form->session().vPriceStepPercent : QVariant();
}

int MainWindowHost::goodsGroupCode() const
{
    if (!main_Form)
        return -1;
    bool ok = false;
    const int code = main_Form->findItem().toInt(&ok);
    // Text that is no number counts as no group, so that 0 from a failed conversion is not taken
    // for a code.
    return ok ? code : -1;
}

QString MainWindowHost::sessionNumberText() const
{
    return main_Form ? QString::number(main_Form->session().id_session) : QString();
}

int MainWindowHost::isVirtualClient() const
{
    return main_Form ? main_Form->session().iIsVirtualClient : 0;
}

UniServiceValues MainWindowHost::serviceValues() const
{
    UniServiceValues values;
    // Without a window the strings stay empty, the session 0 and the branch invalid.
    if (!main_Form)
        return values;
    const Tmain_Form& window = *main_Form;
    const SessionState& session = window.session();
    values.idTrader = QString::number(session.id_trader);
    values.nameTrader = firmHeaderField(u"fio");
    values.idSaler = QString::number(session.id_firm);
    values.nameSaler = firmHeaderField(u"name_sh");
    // The client stands in only when its columns are shown and it has a registration number. The
    // same flag picks the number and the name below, so the two always belong to the same party:
    // client with client, or broker's number with the firm's name.
    const bool forClient = window.clientColumnsShown() && !session.reg_number_client.isEmpty();
    values.nameClient = forClient ? session.reg_number_client : session.reg_number_broker;
    values.nameFClient = forClient ? window.clientCellText() : values.nameSaler;
    values.idSession = session.id_session;
    values.idFirmBranch = session.vid_firm_branch;
    return values;
}

void MainWindowHost::showBidsCount(int count)
{
    if (main_Form)
        main_Form->showBidsCount(count);
}

void MainWindowHost::showConsigneesButton(bool shown)
{
    if (main_Form)
        main_Form->showConsigneesButton(shown);
}
