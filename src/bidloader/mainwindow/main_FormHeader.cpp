// The main window's header of broker's client, agreement type and firm branch: the client list, the
// client choice with its agreement rule, the branch list and the showing and hiding of the client
// columns.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/HeaderGridDelegate.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "dataset/ClientDataSet.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QAction>
#include <QFrame>
#include <QTableView>

#include <climits>

using namespace mainform;

namespace {

// The grid's width follows the optional columns on show: 510 without the client columns, 945 with
// them, and 264 more for the branch column, so 945 + 264 = 1209 with both.
constexpr int kGridWidthWithoutClient = 510;
constexpr int kGridWidthWithClient = 945;
constexpr int kBranchColumnWidth = 264;
constexpr int kCommissionAgreement = 20;
// A client's registration number ends in three characters after its firm's ID.
constexpr int kRegNumberSuffix = 3;
// Seven characters less the three of the suffix leave at least four for the firm's ID;
// GetFirmBranchData treats a shorter number as naming no firm.
constexpr int kShortestRegNumberWithFirm = 7;

} // namespace

void Tmain_Form::connectHeaderControls()
{
    cxGrid1TableView1->setItemDelegate(new HeaderGridDelegate(this));
    for (QAction* command : { client_show_TB, client_show })
        connect(command, &QAction::triggered, this, [this] { runGuarded([this] { broker_client_show(); }); });
}

// The header's values sit in row 0 of the grid's model, so this and setHeaderCell need only the
// column to find a cell.
QString Tmain_Form::headerCell(const GridColumn* column) const
{
    return cxGrid1TableView1->model()->index(0, column->index()).data().toString();
}

QString Tmain_Form::clientCellText() const
{
    return headerCell(ClientColumn);
}

void Tmain_Form::setHeaderCell(const GridColumn* column, const QString& text)
{
    QAbstractItemModel* model = cxGrid1TableView1->model();
    model->setData(model->index(0, column->index()), text);
}

// Drops the client chosen earlier, then loads the clients for the session's trader and firm. A
// list without rows ends the method early, so it shows and enables the two client commands only
// when there is someone to choose.
void Tmain_Form::LoadBrokerClients()
{
    if (!headerCell(ClientColumn).isEmpty()) {
        for (const GridColumn* column : { ClientColumn, ClRegNumColumn, TypeAgreementColumn })
            setHeaderCell(column, QString());
        m_session.reg_number_client.clear();
    }
    m_data.GetGetClientPowerData(m_session.id_trader, m_session.id_firm);
    dataset::ClientDataSet& clients = *m_data.client_power_CDS;
    if (clients.isEmpty())
        return;
    // Items go in by record number, one for each row, because ClientComboBoxPropertiesCloseUp uses
    // the item's number as the record number; sorting or skipping here would make it pick another
    // client.
    ClientComboBoxItems.clear();
    const int name = clients.fieldNo(u"CLIENT_NAME_SHORT");
    for (int row = 0; row < clients.recordCount(); ++row)
        ClientComboBoxItems.append(asText(clients.valueAt(row, name)));
    for (QAction* command : { client_show_TB, client_show }) {
        command->setVisible(true);
        command->setEnabled(true);
    }
}

void Tmain_Form::setGridWidth(int width)
{
    cxGrid1->setFixedWidth(width);
}

// A toggle held in show_client_combo: 1 means the client columns are on show and this call hides
// them. The flag, the check mark, the columns and the grid width change together and must stay in
// step.
void Tmain_Form::broker_client_show()
{
    if (show_client_combo == 1) {
        ClientColumn->setVisible(false);
        ClRegNumColumn->setVisible(false);
        // Hiding the branch column also drops the chosen branch, since serviceColumnValues passes
        // on vid_firm_branch without asking whether the column is visible.
        if (FirmBranchColumn->isVisible()) {
            FirmBranchColumn->setVisible(false);
            setHeaderCell(FirmBranchColumn, QString());
            m_session.vid_firm_branch = QVariant();
        }
        TypeAgreementColumn->setVisible(false);
        show_client_combo = 0;
        client_show_TB->setChecked(false);
        setGridWidth(kGridWidthWithoutClient);
        return;
    }
    ClientColumn->setVisible(true);
    ClRegNumColumn->setVisible(true);
    const dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    const bool branchShown = branches.isActive() && branches.recordCount() > 0;
    if (branchShown)
        FirmBranchColumn->setVisible(true);
    TypeAgreementColumn->setVisible(true);
    show_client_combo = 1;
    client_show_TB->setChecked(true);
    setGridWidth(kGridWidthWithClient + (branchShown ? kBranchColumnWidth : 0));
}

// The branches depend on the client, so opening the client list drops the chosen branch at once,
// even if the user then closes the list without picking anyone.
void Tmain_Form::ClientComboBoxPropertiesInitPopup()
{
    m_session.vid_firm_branch = QVariant();
    setHeaderCell(FirmBranchColumn, QString());
}

// Takes the picked client into the session and the header, looks up its agreements and then loads
// its branches. The registration number and the client cell must be set before GetFirmBranchData,
// which works out the client's firm from them. Empty text leaves the former client in place.
void Tmain_Form::ClientComboBoxPropertiesCloseUp(const QString& text, int row)
{
    iShowAgreementsComboBox = 0;
    if (text.isEmpty())
        return;
    // The chosen item is the client row of the same number: two clients may share a short name.
    dataset::ClientDataSet& clients = *m_data.client_power_CDS;
    // The row serves directly as a record number, so one outside the list, such as 5 with five
    // clients, is refused before the session is changed.
    if (row < 0 || row >= clients.recordCount())
        throw platform::UserError(QStringLiteral("Клиент «%1» не найден в списке клиентов").arg(text));
    clients.setCurrentRow(row);
    m_session.reg_number_client = asText(clients.value(u"CLIENT_REGNUM"));
    m_session.iIsVirtualClient = clients.value(u"is_virtual_client").toInt();
    setHeaderCell(ClientColumn, text);
    setHeaderCell(ClRegNumColumn, m_session.reg_number_client);
    if (!cbGoodsGroup->currentText().isEmpty())
        followFinanceSourceOfFocusedRow();
    m_session.id_firm_client = clients.value(u"ID_CLIENT").toInt();

    dataset::ClientDataSet& agreements = *m_data.cdsGetClientToBrokerAgreements;
    agreements.close();
    agreements.params().setValue(u"reg_number", m_session.reg_number_client);
    agreements.params().setValue(u"id_firm", m_session.id_firm);
    agreements.open();
    // Without an agreement the user is told and the branch load is skipped, but the client stays
    // in the session and the header.
    if (agreements.recordCount() == 0) {
        platform::MessageBox::show(this,
            QStringLiteral("У выбранного Вами клиента отсутствуют договор комиссии или договор поручения!"));
        return;
    }
    // A single agreement settles the type, 20 meaning commission. Two agreements leave the type
    // cell as it was and raise iShowAgreementsComboBox instead; a larger count does neither.
    if (agreements.recordCount() == 1) {
        agreements.first();
        const bool commission = agreements.value(u"id_docum_inventory").toInt() == kCommissionAgreement;
        setHeaderCell(
            TypeAgreementColumn, commission ? QStringLiteral("Комиссии") : QStringLiteral("Поручения"));
    } else if (agreements.recordCount() == 2) {
        iShowAgreementsComboBox = 1;
    }
    GetFirmBranchData();
}

// The firm whose branches are wanted is the session's own while the client command is hidden.
// Otherwise it is the client's registration number without its last three characters: 1234001
// gives firm 1234. With no client, or a number under seven characters, clientFirm stays -1 and the
// branches already loaded are left alone.
void Tmain_Form::GetFirmBranchData()
{
    int clientFirm = m_session.id_firm;
    if (client_show_TB->isVisible()) {
        clientFirm = -1;
        if (!headerCell(ClientColumn).isEmpty()
            && m_session.reg_number_client.size() >= kShortestRegNumberWithFirm) {
            const QString firmPart
                = m_session.reg_number_client.left(m_session.reg_number_client.size() - kRegNumberSuffix);
            const auto number = platform::FormatSettings::textToInt(firmPart);
            // The number is held to the range of int before the cast below, which would otherwise
            // change a larger value silently.
            if (!number || *number < INT_MIN || *number > INT_MAX)
                throw platform::UserError(QStringLiteral("'%1' не является целым числом").arg(firmPart));
            clientFirm = int(*number);
        }
    }
    if (clientFirm == -1)
        return;
    m_data.GetFirmBranchData(m_session.id_trader, m_session.id_firm, clientFirm);
    FirmBranchComboBoxItems.clear();
    m_session.vid_firm_branch = QVariant();
    const dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    if (branches.recordCount() > 0) {
        // The empty first item lets the user take a choice back: it reaches
        // FirmBranchComboBoxPropertiesCloseUp as empty text, which clears the branch.
        FirmBranchComboBoxItems.append(QString());
        const int name = branches.fieldNo(u"NAME_SHORT");
        for (int row = 0; row < branches.recordCount(); ++row)
            FirmBranchComboBoxItems.append(asText(branches.valueAt(row, name)));
        // The width moves by 264 only when the column's visibility changes, so loading twice does
        // not widen the grid twice. minimumWidth gives the width last set because setFixedWidth
        // sets minimum and maximum alike.
        if (!FirmBranchColumn->isVisible()) {
            FirmBranchColumn->setVisible(true);
            setGridWidth(cxGrid1->minimumWidth() + kBranchColumnWidth);
        }
    } else if (FirmBranchColumn->isVisible()) {
        setGridWidth(cxGrid1->minimumWidth() - kBranchColumnWidth);
        FirmBranchColumn->setVisible(false);
    }
}

void Tmain_Form::FirmBranchComboBoxPropertiesCloseUp(const QString& text)
{
    iShowAgreementsComboBox = 0;
    if (text.isEmpty()) {
        m_session.vid_firm_branch = QVariant();
        return;
    }
    dataset::ClientDataSet& branches = *m_data.firm_branch_CDS;
    m_session.vid_firm_branch
        = branches.locate(u"NAME_SHORT", text) ? branches.value(u"id_firm_branch") : QVariant();
    setHeaderCell(FirmBranchColumn, text);
}

ServiceColumnValues Tmain_Form::serviceColumnValues() const
{
    const dataset::ClientDataSet& firm = *m_data.firm_name_CDS;
    // Gives empty text for a closed dataset or an absent field, so the values can be gathered even
    // before the firm's data is loaded.
    const auto firmField = [&firm](const char16_t* name) {
        return firm.isActive() && firm.fieldIndex(name) >= 0 ? asText(firm.value(name)) : QString();
    };
    ServiceColumnValues values;
    values.idTrader = QString::number(m_session.id_trader);
    values.nameTrader = firmField(u"fio");
    values.idSaler = QString::number(m_session.id_firm);
    values.nameSaler = firmField(u"name_sh");
    // The client's number and name are used only when its columns are on show and a number is set;
    // otherwise the broker's number and the firm's short name stand in.
    const bool forClient = clientColumnsShown() && !m_session.reg_number_client.isEmpty();
    values.nameClient = forClient ? m_session.reg_number_client : m_session.reg_number_broker;
    values.nameFClient = forClient ? clientCellText() : values.nameSaler;
    values.idSession = m_session.id_session;
    values.idFirmBranch = m_session.vid_firm_branch;
    return values;
}
