/*
 * Keeps the header grid and the session state in step as a firm, client or branch is read or
 * chosen. The grid's choices and the client command run guarded, query the shared data module, and
 * write the result both to the grid and to the session. A chosen client leads to its agreements
 * and then to its branches; a stored lot's client takes a path of its own but loads its branches
 * through the same GetFirmBranchData. That method relies on the client text and registration
 * number being set before it is called. The offered client list must keep the row order of
 * client_power_CDS, because a choice is resolved by row number.
 */
#include "bidloader/mainwindow/ClientHeader.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QAction>

#include <climits>

namespace {

// The id_docum_inventory value shown as a commission agreement; a single agreement with another
// value is shown as the other kind.
constexpr int kCommissionAgreement = 20;
// A client's registration number ends in three characters after its firm's ID.
constexpr int kRegNumberSuffix = 3;
// Seven characters less the suffix leave at least four for the firm: "1234567" names firm 1234,
// while "123456" names none.
constexpr int kShortestRegNumberWithFirm = 7;

// The texts of one field of every row, in row order.
QStringList fieldTexts(const dataset::ClientDataSet& rows, QStringView field)
{
    QStringList texts;
    // Ends before the column look-up, so an empty set is not asked for the field.
    if (rows.recordCount() == 0)
        return texts;
    const int column = rows.fieldNo(field);
    for (int row = 0; row < rows.recordCount(); ++row)
        texts.append(platform::FormatSettings::global().valueToText(rows.valueAt(row, column)));
    return texts;
}

// The firm whose client registration number this is; absent when the number is too short to name one.
int firmOfRegNumber(const QString& regNumber, int absent)
{
    if (regNumber.size() < kShortestRegNumberWithFirm)
        return absent;
    const QString firmPart = regNumber.left(regNumber.size() - kRegNumberSuffix);
    const auto number = platform::FormatSettings::textToInt(firmPart);
    // The parsed number may be wider than int, so its range is checked before it is narrowed. A
    // firm part that is no number or out of range ends the command with an error the user sees.
    if (!number || *number < INT_MIN || *number > INT_MAX)
        throw platform::UserError(QStringLiteral("'%1' не является целым числом").arg(firmPart));
    return int(*number);
}

constexpr int kBrokerFirmType = 2;

// A field of the firm header; empty when the header has no such field.
QString firmField(const dataset::ClientDataSet& firm, const char16_t* name)
{
    // Both checks come before the value is read: a closed set or a missing field gives an empty
    // text instead of a look-up.
    return firm.isActive() && firm.fieldIndex(name) >= 0
        ? platform::FormatSettings::global().valueToText(firm.value(name))
        : QString();
}

const QString kNotMyClient = QStringLiteral("Заявка не моего клиента!");

} // namespace

ClientHeader::ClientHeader(
    SessionState& session, Tdata_Mod& data, QWidget* panel, QAction* clientShowTool, QAction* clientShowMenu)
    : QObject(panel)
    , m_session(session)
    , m_data(data)
    , m_panel(panel)
    , client_show_TB(clientShowTool)
    , client_show(clientShowMenu)
{
    cxGrid1 = new BrokerHeaderGrid(panel);
    connect(cxGrid1, &BrokerHeaderGrid::clientListOpening, this,
        [this] { runGuarded([this] { ClientComboBoxPropertiesInitPopup(); }); });
    connect(cxGrid1, &BrokerHeaderGrid::clientChosen, this, [this](const QString& text, int row) {
        runGuarded([&] { ClientComboBoxPropertiesCloseUp(text, row); });
    });
    connect(cxGrid1, &BrokerHeaderGrid::branchChosen, this,
        [this](const QString& text) { runGuarded([&] { FirmBranchComboBoxPropertiesCloseUp(text); }); });
    for (QAction* command : { client_show_TB, client_show })
        connect(command, &QAction::triggered, this, [this] { runGuarded([this] { broker_client_show(); }); });
    connect(cxGrid1, &BrokerHeaderGrid::clientTextChanged, this,
        [this](const QString& text) { m_session.clientName = text; });
}

void ClientHeader::LoadBrokerClients()
{
    // A client left from the session before must not go with the new one, so its text and
    // registration number are dropped before the list is loaded.
    if (!cxGrid1->clientText().isEmpty()) {
        cxGrid1->clearClient();
        m_session.reg_number_client.clear();
    }
    m_data.GetGetClientPowerData(m_session.id_trader, m_session.id_firm);
    dataset::ClientDataSet& clients = *m_data.client_power_CDS;
    if (clients.isEmpty())
        return;
    cxGrid1->offerClients(fieldTexts(clients, u"CLIENT_NAME_SHORT"));
    // Visibility matters beyond the look of the window: GetFirmBranchData reads it as the sign
    // that branches belong to the chosen client and no longer to the firm itself.
    for (QAction* command : { client_show_TB, client_show }) {
        command->setVisible(true);
        command->setEnabled(true);
    }
}

void ClientHeader::broker_client_show()
{
    // show_client_combo holds the state that is switched: 1 while the client columns are shown, 0
    // while they are hidden.
    if (m_session.show_client_combo == 1) {
        // The chosen branch is forgotten only when hideClientColumns returns true; otherwise it
        // stays in the session.
        if (cxGrid1->hideClientColumns())
            m_session.vid_firm_branch = QVariant();
        m_session.show_client_combo = 0;
        // The command also runs from the menu item, so the button's check mark is set from the
        // state rather than left to the click. Setting it does not raise triggered, so this method
        // is not entered again.
        client_show_TB->setChecked(false);
        return;
    }
    const dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    cxGrid1->showClientColumns(branches.isActive() && branches.recordCount() > 0);
    m_session.show_client_combo = 1;
    client_show_TB->setChecked(true);
}

void ClientHeader::ClientComboBoxPropertiesInitPopup()
{
    // Dropped as soon as the list opens, since a branch belongs to one client; closing the list
    // without a choice does not bring it back.
    m_session.vid_firm_branch = QVariant();
    cxGrid1->clearBranch();
}

void ClientHeader::ClientComboBoxPropertiesCloseUp(const QString& text, int row)
{
    cxGrid1->offerAgreementChoice(false);
    if (text.isEmpty())
        return;
    // The chosen item is the client row of the same number: two clients may share a short name.
    dataset::ClientDataSet& clients = *m_data.client_power_CDS;
    if (row < 0 || row >= clients.recordCount())
        throw platform::UserError(QStringLiteral("Клиент «%1» не найден в списке клиентов").arg(text));
    // value() below reads the current row, so the row has to be set first.
    clients.setCurrentRow(row);
    m_session.reg_number_client
        = platform::FormatSettings::global().valueToText(clients.value(u"CLIENT_REGNUM"));
    m_session.iIsVirtualClient = clients.value(u"is_virtual_client").toInt();
    cxGrid1->showClient(text, m_session.reg_number_client);
    emit clientChosen();
    m_session.id_firm_client = clients.value(u"ID_CLIENT").toInt();

    dataset::ClientDataSet& agreements = *m_data.cdsGetClientToBrokerAgreements;
    // Closed before the parameters change and opened after, so that the query runs anew for this
    // client.
    agreements.close();
    agreements.params().setValue(u"reg_number", m_session.reg_number_client);
    agreements.params().setValue(u"id_firm", m_session.id_firm);
    agreements.open();
    // The client stays chosen, but the method ends before its branches are loaded.
    if (agreements.recordCount() == 0) {
        platform::MessageBox::show(m_panel,
            QStringLiteral("У выбранного Вами клиента отсутствуют договор комиссии или договор поручения!"));
        return;
    }
    // A single agreement decides the type by itself; with two, the user picks it in the grid.
    if (agreements.recordCount() == 1) {
        agreements.first();
        const bool commission = agreements.value(u"id_docum_inventory").toInt() == kCommissionAgreement;
        cxGrid1->showAgreementType(commission ? QStringLiteral("Комиссии") : QStringLiteral("Поручения"));
    } else if (agreements.recordCount() == 2) {
        cxGrid1->offerAgreementChoice(true);
    }
    GetFirmBranchData();
}

void ClientHeader::GetFirmBranchData()
{
    // Starts with the firm's own ID. Once the client command is visible, the firm comes from the
    // client's registration number instead, so "1234567" asks for the branches of firm 1234. -1
    // means no client or too short a number, and then the branches already loaded are left as they
    // are.
    int clientFirm = m_session.id_firm;
    if (client_show_TB->isVisible()) {
        clientFirm = -1;
        if (!cxGrid1->clientText().isEmpty())
            clientFirm = firmOfRegNumber(m_session.reg_number_client, -1);
    }
    if (clientFirm == -1)
        return;
    m_data.GetFirmBranchData(m_session.id_trader, m_session.id_firm, clientFirm);
    // The earlier branch need not be in the new list, so the choice starts empty.
    m_session.vid_firm_branch = QVariant();
    const dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    const QStringList names = fieldTexts(branches, u"NAME_SHORT");
    cxGrid1->offerBranches(names);
    cxGrid1->setBranchColumnShown(!names.isEmpty());
}

void ClientHeader::FirmBranchComboBoxPropertiesCloseUp(const QString& text)
{
    cxGrid1->offerAgreementChoice(false);
    if (text.isEmpty()) {
        m_session.vid_firm_branch = QVariant();
        return;
    }
    dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    // The grid gives only the name, so the ID is looked up by it; a name that is not found leaves
    // no branch chosen.
    m_session.vid_firm_branch
        = branches.locate(u"NAME_SHORT", text) ? branches.value(u"id_firm_branch") : QVariant();
    cxGrid1->showBranch(text);
}

void ClientHeader::readFirmHeader()
{
    dataset::ClientDataSet& firm = *m_data.firm_name_CDS;
    firm.close();
    // Parameters go by position: 0 is the firm, 1 the trader.
    firm.params().setValue(0, m_session.id_firm);
    firm.params().setValue(1, m_session.id_trader);
    firm.open();
    m_session.nameTrader = firmField(firm, u"fio");
    m_session.nameSaler = firmField(firm, u"name_sh");
    FillFirmHeader();
    m_session.firm_is_broker = firm.value(u"id_firm_type").toInt() == kBrokerFirmType;
    m_session.reg_number_broker = platform::FormatSettings::global().valueToText(firm.value(u"reg_number"));
}

void ClientHeader::FillFirmHeader()
{
    const dataset::ClientDataSet& firm = *m_data.firm_name_CDS;
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    try {
        cxGrid1->showTrader(
            formats.valueToText(firm.value(u"fio")), formats.valueToText(firm.value(u"trader_reg_num")));
        cxGrid1->showFirm(
            formats.valueToText(firm.value(u"name_sh")), formats.valueToText(firm.value(u"reg_number")));
    } catch (...) {
        // The branches are loaded even when the header cannot be shown; the error then goes on to
        // the caller.
        GetFirmBranchData();
        throw;
    }
    GetFirmBranchData();
}

void ClientHeader::addressDealRowDeleted()
{
    client_show_TB->setChecked(false);
    // Switches by show_client_combo, not by the check mark: with the columns hidden, it shows them
    // and checks the button again.
    broker_client_show();
}

void ClientHeader::ApplyEditLotClient(const StoredLotClient& lot)
{
    // Kept as a method of its own so that its early returns still come back to the two layout
    // steps below.
    takeOverStoredLotClient(lot);
    cxGrid1->setFirmColumnVisible();
    cxGrid1->setWidth();
}

void ClientHeader::takeOverStoredLotClient(const StoredLotClient& lot)
{
    // A lot of another seller leaves the header as it is.
    if (lot.seller.toInt() != m_session.id_firm)
        return;
    const QString reg = platform::FormatSettings::global().valueToText(lot.regNumber);
    // 0 stands for a number too short to name a firm, an empty one included; the empty case is
    // then treated as the firm's own lot.
    const int client = firmOfRegNumber(reg, 0);
    // A lot without a client registration number is the firm's own, like one of the firm's own number.
    // A branch the exchange gives as empty text is no branch, as a Null one.
    const bool withBranch = !platform::FormatSettings::global().valueToText(lot.branch).isEmpty();
    if (client == m_session.id_firm || reg.isEmpty()) {
        client_show_TB->setEnabled(false);
        m_session.show_client_combo = 0;
        if (withBranch)
            takeOverStoredLotBranch(m_session.id_firm, lot.branch);
        return;
    }
    client_show_TB->setChecked(true);
    client_show_TB->setEnabled(false);
    m_session.show_client_combo = 1;
    // Loaded afresh so that the look-up runs on the current list. A successful locate also makes
    // the client's row current, and its name is read from that row.
    m_data.GetGetClientPowerData(m_session.id_trader, m_session.id_firm);
    dataset::ClientDataSet& clients = *m_data.client_power_CDS;
    if (!clients.locate(u"ID_CLIENT", client)) {
        platform::MessageBox::show(m_panel, kNotMyClient, QString(), platform::MsgIcon::Warning);
        client_show_TB->setEnabled(false);
        return;
    }
    // Written only once the client is found, and before the branch is taken over, because
    // GetFirmBranchData derives the firm from it.
    m_session.reg_number_client = reg;
    cxGrid1->revealClient(
        platform::FormatSettings::global().valueToText(clients.value(u"CLIENT_NAME_SHORT")), reg);
    if (withBranch)
        takeOverStoredLotBranch(client, lot.branch);
}

void ClientHeader::takeOverStoredLotBranch(int client, const QVariant& branch)
{
    // Reloads the list for the client now in the header and empties vid_firm_branch, so the lot's
    // branch can be written only after this call.
    GetFirmBranchData();
    dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    if (!branches.isActive() || branches.recordCount() == 0) {
        refuseStoredLotBranch();
        return;
    }
    // The client's columns stay shown with the branch beside them.
    if (client != m_session.id_firm)
        cxGrid1->showClientColumns(true);
    QVariant name;
    if (branches.locate(u"id_firm_branch", branch))
        name = branches.value(u"NAME_SHORT");
    else
        refuseStoredLotBranch();
    m_session.vid_firm_branch = branch;
    cxGrid1->revealBranch(name);
    // In the address-deal stage the header is not chosen again once a lot has set it.
    cxGrid1->forbidChoices();
    // Replaces the 0 set for a lot of the firm's own, so that the next run of the client command
    // hides the columns.
    m_session.show_client_combo = 1;
}

void ClientHeader::refuseStoredLotBranch()
{
    platform::MessageBox::show(m_panel, kNotMyClient, QString(), platform::MsgIcon::Warning);
    client_show_TB->setEnabled(false);
    cxGrid1->withdrawBranchColumn();
}
