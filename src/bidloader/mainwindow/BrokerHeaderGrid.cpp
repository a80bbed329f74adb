/*
 * Shows one row of eight cells in a table and keeps the frame's fixed width in step with the
 * columns on view. Values enter through setCell and are read back as text through cell, while a
 * GridColumn per column handles its visibility. The delegate holds the offered choices, and its
 * signals are passed on unchanged. The fixed width doubles as state: some methods set it outright,
 * others add or subtract the branch column's share from whatever was set last.
 */
#include "bidloader/mainwindow/BrokerHeaderGrid.h"

#include "bidloader/look/PlainHeaderView.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/HeaderGridDelegate.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWidthWithoutClient = 510;
constexpr int kWidthWithClient = 945;
constexpr int kBranchColumnWidth = 264;
constexpr int kGridBorders = 3;

} // namespace

BrokerHeaderGrid::BrokerHeaderGrid(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("cxGrid1"));
    setFixedWidth(kWidthWithoutClient);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("cxGrid1TableView1"));
    // Replaced before any header setting is made, since horizontalHeader() returns the new header
    // from here on and settings made on the former one would be lost.
    m_table->setHorizontalHeader(new PlainHeaderView(Qt::Horizontal, m_table));
    // The order of the labels must match the column numbers given to the GridColumn objects below,
    // 0 to 7.
    auto* model = new QStandardItemModel(1, 8, m_table);
    model->setHorizontalHeaderLabels({ QStringLiteral("ФИО трейдера"), QStringLiteral("Рег. № трейдера"),
        QStringLiteral("Участник биржевой торговли"), QStringLiteral("Рег. № участника"),
        QStringLiteral("Клиент участника биржевой торговли"), QStringLiteral("Рег. № клиента"),
        QStringLiteral("Тип договора"), QStringLiteral("Обособленное структурное подразделение") });
    // The header's modes are set before the model so that its sections are sized once, as they are made.
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setModel(model);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    m_trader = new GridColumn(QStringLiteral("FIOColumn"), m_table, 0);
    m_traderRegNumber = new GridColumn(QStringLiteral("TrRegNumColumn"), m_table, 1);
    m_firm = new GridColumn(QStringLiteral("FirmColumn"), m_table, 2);
    m_firmRegNumber = new GridColumn(QStringLiteral("FirmRegNumColumn"), m_table, 3);
    m_client = new GridColumn(QStringLiteral("ClientColumn"), m_table, 4);
    m_clientRegNumber = new GridColumn(QStringLiteral("ClRegNumColumn"), m_table, 5);
    m_agreement = new GridColumn(QStringLiteral("TypeAgreementColumn"), m_table, 6);
    m_branch = new GridColumn(QStringLiteral("FirmBranchColumn"), m_table, 7);
    for (GridColumn* hidden : { m_client, m_clientRegNumber, m_agreement, m_branch })
        hidden->setVisible(false);
    // Measured once the client columns are hidden: their captions are not measured again for it.
    const int height = m_table->horizontalHeader()->sizeHint().height()
        + m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth();
    // The height covers the header, a single row and the frame at both edges, and showing columns
    // later does not change it.
    m_table->setFixedHeight(height);

    m_delegate = new HeaderGridDelegate(m_client->index(), m_agreement->index(), m_branch->index(), this);
    m_table->setItemDelegate(m_delegate);
    connect(m_delegate, &HeaderGridDelegate::clientListOpening, this, &BrokerHeaderGrid::clientListOpening);
    connect(m_delegate, &HeaderGridDelegate::clientChosen, this, &BrokerHeaderGrid::clientChosen);
    connect(m_delegate, &HeaderGridDelegate::branchChosen, this, &BrokerHeaderGrid::branchChosen);
    // Whoever writes the client cell (a choice, a stored lot, the editor's commit), its text is told.
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // One change may span several columns, so the range is tested: with the client at
            // column 4, a change of columns 3 to 5 counts and one of 5 to 7 does not.
            if (topLeft.column() <= m_client->index() && m_client->index() <= bottomRight.column())
                emit clientTextChanged(clientText());
        });
}

QString BrokerHeaderGrid::cell(const GridColumn* column) const
{
    // A Null cell and an emptied one both read as empty text here; setFirmColumnVisible tells them
    // apart by the value's validity.
    return m_table->model()->index(0, column->index()).data().toString();
}

void BrokerHeaderGrid::setCell(const GridColumn* column, const QVariant& value)
{
    QAbstractItemModel* model = m_table->model();
    model->setData(model->index(0, column->index()), value);
}

QList<GridColumn*> BrokerHeaderGrid::columns() const
{
    return { m_trader, m_traderRegNumber, m_firm, m_firmRegNumber, m_client, m_clientRegNumber, m_agreement,
        m_branch };
}

void BrokerHeaderGrid::showTrader(const QString& name, const QString& regNumber)
{
    setCell(m_trader, name);
    setCell(m_traderRegNumber, regNumber);
}

void BrokerHeaderGrid::showFirm(const QString& name, const QString& regNumber)
{
    setCell(m_firm, name);
    setCell(m_firmRegNumber, regNumber);
}

QString BrokerHeaderGrid::clientText() const
{
    return cell(m_client);
}

void BrokerHeaderGrid::showClient(const QString& name, const QString& regNumber)
{
    // The name is written first, so a directly connected listener of clientTextChanged runs while
    // the registration number is still the former one.
    setCell(m_client, name);
    setCell(m_clientRegNumber, regNumber);
}

void BrokerHeaderGrid::clearClient()
{
    // An empty QString is still a valid value, so setFirmColumnVisible does not take these cells
    // for Null ones. The branch cell is left alone.
    for (const GridColumn* column : { m_client, m_clientRegNumber, m_agreement })
        setCell(column, QString());
}

void BrokerHeaderGrid::showAgreementType(const QString& text)
{
    setCell(m_agreement, text);
}

void BrokerHeaderGrid::showBranch(const QString& name)
{
    setCell(m_branch, name);
}

void BrokerHeaderGrid::clearBranch()
{
    setCell(m_branch, QString());
}

void BrokerHeaderGrid::showClientColumns(bool withBranch)
{
    m_client->setVisible(true);
    m_clientRegNumber->setVisible(true);
    if (withBranch)
        m_branch->setVisible(true);
    m_agreement->setVisible(true);
    // Set outright, so repeated calls do not add up: 945, or 945 + 264 = 1209 with the branch.
    setFixedWidth(kWidthWithClient + (withBranch ? kBranchColumnWidth : 0));
}

bool BrokerHeaderGrid::hideClientColumns()
{
    m_client->setVisible(false);
    m_clientRegNumber->setVisible(false);
    // Read before the column is hidden, because it is also the result. The client, registration
    // number and agreement cells keep their text; clearClient empties those.
    const bool branchShown = m_branch->isVisible();
    if (branchShown) {
        m_branch->setVisible(false);
        clearBranch();
    }
    m_agreement->setVisible(false);
    setFixedWidth(kWidthWithoutClient);
    return branchShown;
}

bool BrokerHeaderGrid::branchColumnShown() const
{
    return m_branch->isVisible();
}

void BrokerHeaderGrid::setBranchColumnShown(bool shown)
{
    // The width below changes by a relative step, so a repeated call must stop here or the grid
    // would widen or narrow twice.
    if (shown == m_branch->isVisible())
        return;
    // setFixedWidth sets the minimum too, so minimumWidth() gives back the last fixed width even
    // before a layout has applied it: 945 becomes 1209 when shown, and 945 again when hidden.
    setFixedWidth(minimumWidth() + (shown ? kBranchColumnWidth : -kBranchColumnWidth));
    m_branch->setVisible(shown);
}

void BrokerHeaderGrid::offerClients(const QStringList& clients)
{
    m_delegate->setClientChoices(clients);
}

void BrokerHeaderGrid::offerBranches(const QStringList& branches)
{
    // Two branches give three items. With no branches the list stays wholly empty, without a lone
    // blank item.
    m_delegate->setBranchChoices(branches.isEmpty() ? QStringList() : QStringList { QString() } + branches);
}

void BrokerHeaderGrid::offerAgreementChoice(bool offered)
{
    m_delegate->setAgreementChoiceOffered(offered);
}

void BrokerHeaderGrid::allowChoices()
{
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void BrokerHeaderGrid::forbidChoices()
{
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void BrokerHeaderGrid::revealClient(const QString& name, const QString& regNumber)
{
    // Unlike showClientColumns, this leaves the agreement column and the grid's width as they are;
    // setWidth can fit the grid afterwards.
    showClient(name, regNumber);
    m_client->setVisible(true);
    m_clientRegNumber->setVisible(true);
}

void BrokerHeaderGrid::revealBranch(const QVariant& name)
{
    setCell(m_branch, name);
    m_branch->setVisible(true);
}

void BrokerHeaderGrid::withdrawBranchColumn()
{
    if (!m_branch->isVisible())
        return;
    // revealBranch shows the column without widening the grid, so the width may hold no share for
    // it. At 510 nothing is subtracted, where 510 - 264 would leave only 246.
    if (minimumWidth() > kWidthWithoutClient)
        setFixedWidth(minimumWidth() - kBranchColumnWidth);
    m_branch->setVisible(false);
}

void BrokerHeaderGrid::setFirmColumnVisible()
{
    const QAbstractItemModel* model = m_table->model();
    for (GridColumn* column : columns()) {
        // Only hides: a column hidden earlier stays hidden even if its cell has been filled since.
        if (!model->index(0, column->index()).data().isValid())
            column->setVisible(false);
    }
}

void BrokerHeaderGrid::setWidth()
{
    // A column's own width is that of its caption or its cell, whichever is wider: the last column
    // stretches to the grid and so cannot be measured by its section.
    const QHeaderView* header = m_table->horizontalHeader();
    // Carries the table's font and palette to the delegates, which measure the cells with it.
    QStyleOptionViewItem option;
    option.initFrom(m_table);
    option.widget = m_table;
    int width = kGridBorders;
    for (const GridColumn* column : columns()) {
        if (!column->isVisible())
            continue;
        const QModelIndex cell = m_table->model()->index(0, column->index());
        // Captions of 120 and 80 over cells of 90 and 100 give 3 + 120 + 100 = 223.
        width += std::max(header->sectionSizeHint(column->index()),
            m_table->itemDelegateForIndex(cell)->sizeHint(option, cell).width());
    }
    // Later relative changes, in setBranchColumnShown and withdrawBranchColumn, start from this
    // width.
    setFixedWidth(width);
}
