/*
 * Fetches the consignees of one lot and shows them in a modal grid with filters and a footer of
 * totals. showLot has the data module load the rows, stops with a message box when there are none,
 * and otherwise lets setConsignees rebuild the model before exec blocks until the dialog closes.
 * The view reads the model through a filter proxy, so rows the filters drop stay in the model. The
 * Column values, kColumns and the model's columns share one numbering.
 */
#include "bidloader/mainwindow/CargoInfo.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/sumAndRound.h"
#include "bidloader/filterwindows/FilterLine.h"
#include "bidloader/filterwindows/GridFilterRow.h"
#include "bidloader/look/NoDataLabel.h"
#include "bidloader/rowfilter/RowFilterProxy.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Indexes kColumns, the model's columns and the items and values built for each row, so a new
// entry goes at the same place here and in kColumns, and ColumnCount stays last.
enum Column {
    Name,
    IdFirm,
    Volume,
    Unit,
    Location,
    Finance,
    IdGood,
    Contract,
    FinanceOk,
    ClientOk,
    ColumnCount
};

// shown is only the starting state: setConsignees switches the Contract column itself for each
// lot. The type defaults to text, so only the volume column has to name another one.
struct CargoColumn {
    const char* field;
    const char* caption;
    bool shown; // and filtered
    rowfilter::ValueType type = rowfilter::ValueType::Text;
};

// The grid's columns, in order.
const CargoColumn kColumns[ColumnCount] = {
    { "NAME_sh", "Наименование грузополучателя", true },
    { "ID_FIRM", "ID_FIRM", false },
    { "CARGO_VALUE", "Объем поставки", true, rowfilter::ValueType::Number },
    { "name_ed_izm", "Единица измерения", true },
    { "LOCATION", "Место поставки", true },
    { "NAME_FINANCE", "Источник финансирования", true },
    { "ID_GOOD", "ID_GOOD", false },
    { "name_doc", "Вид договора", true },
    { "IS_FINANCE_OK", "IS_FINANCE_OK", false },
    { "IS_FIRM_CLIENT_OK", "IS_FIRM_CLIENT_OK", false },
};

// A flag the exchange set to 0; Null is not 0.
bool isZero(const QVariant& flag)
{
    if (!flag.isValid() || flag.isNull())
        return false;
    bool isNumber = false;
    // A text that is no number also converts to 0; isNumber keeps it from passing as an
    // unconfirmed flag.
    const int value = flag.toInt(&isNumber);
    return isNumber && value == 0;
}

} // namespace

TCargoInf::TCargoInf(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CargoInf"));
    setWindowTitle(QStringLiteral("Грузополучатели"));
    setMinimumSize(300, 200);
    resize(900, 400);

    dsGetFirmsCargoData_CDS = new QStandardItemModel(0, ColumnCount, this);
    for (int c = 0; c < ColumnCount; ++c)
        dsGetFirmsCargoData_CDS->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].caption));
    QList<rowfilter::ColumnKey> keys;
    // Hidden columns get a key too, with an empty name, so that the keys stay one per column in
    // grid order.
    for (const CargoColumn& column : kColumns)
        keys.append({ column.shown ? QString::fromUtf8(column.field) : QString(), column.type });
    consignee_filter = new rowfilter::RowFilterProxy(this);
    consignee_filter->setSourceModel(dsGetFirmsCargoData_CDS);
    consignee_filter->setFilterColumns(rowfilter::headerColumns(*dsGetFirmsCargoData_CDS, keys));
    GridCargoInfoDBTableView1 = new QTableView(this);
    GridCargoInfoDBTableView1->setObjectName(QStringLiteral("GridCargoInfoDBTableView1"));
    GridCargoInfoDBTableView1->setModel(consignee_filter);
    GridCargoInfoDBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCargoInfoDBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridCargoInfoDBTableView1->setWordWrap(true);
    GridCargoInfoDBTableView1->verticalHeader()->hide();
    GridCargoInfoDBTableView1->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    GridCargoInfoDBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int c = 0; c < ColumnCount; ++c)
        GridCargoInfoDBTableView1->setColumnHidden(c, !kColumns[c].shown);
    noDataLabel = addNoDataLabel(GridCargoInfoDBTableView1);

    auto* footer = new QHBoxLayout;
    footerCount = new QLabel(this);
    footerCount->setObjectName(QStringLiteral("footerCount"));
    footerVolume = new QLabel(this);
    footerVolume->setObjectName(QStringLiteral("footerVolume"));
    footerRecords = new QLabel(this);
    footerRecords->setObjectName(QStringLiteral("footerRecords"));
    footer->addWidget(footerCount, 1);
    footer->addWidget(footerVolume, 1, Qt::AlignCenter);
    footer->addStretch(3);
    footer->addWidget(footerRecords);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new GridFilterRow(*GridCargoInfoDBTableView1, *GridCargoInfoDBTableView1->horizontalHeader(),
            *consignee_filter, QStringLiteral("cargoFilter"), this));
    layout->addWidget(GridCargoInfoDBTableView1, 1);
    layout->addLayout(footer);
    layout->addWidget(new FilterLine(*consignee_filter, QStringLiteral("cargoFilterLine"), this));
}

QString TCargoInf::volumeText(double volume)
{
    // The digits are grouped without the sign, which the grouping would take for a digit.
    const QString decimal = QString::number(std::abs(volume), 'f', 4).replace(u'.', u',');
    // For 1234.5 the text is "1234,5000" here and becomes "1234,5" before its thousands are
    // grouped.
    const QString grouped = GroupThousands(StripTrailingZeros(decimal));
    // A volume such as -0.00001 rounds to "0", and the comparison keeps it from being shown as
    // "-0".
    return volume < 0 && grouped != QLatin1String("0") ? QLatin1Char('-') + grouped : grouped;
}

void TCargoInf::setConsignees(const dataset::ClientDataSet& rows, bool ownBids)
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    // The dialog can be filled again for another lot; removing the rows, unlike clearing the
    // model, keeps the column captions.
    dsGetFirmsCargoData_CDS->removeRows(0, dsGetFirmsCargoData_CDS->rowCount());
    double total = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QList<QStandardItem*> items;
        QVariantList values;
        for (const CargoColumn& column : kColumns) {
            // A field the set does not have gives an empty value instead of a gap, so the
            // positions used below still match the Column values.
            const int field = rows.fieldIndex(QString::fromUtf8(column.field));
            const QVariant value = field < 0 ? QVariant() : rows.valueAt(r, field);
            values.append(value);
            items.append(new QStandardItem(formats.valueToText(value)));
        }
        // A Null volume adds nothing to the total and keeps the text it got above; a real one is
        // rewritten in volumeText's format.
        const QVariant volume = values.at(Volume);
        if (volume.isValid() && !volume.isNull()) {
            total += volume.toDouble();
            items[Volume]->setText(volumeText(volume.toDouble()));
        }
        items[Volume]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Unconfirmed only matters to the owner of the lot.
        if (ownBids && isZero(values.at(FinanceOk)))
            items[Finance]->setForeground(QBrush(Qt::red));
        if (ownBids && isZero(values.at(ClientOk)))
            items[Contract]->setForeground(QBrush(Qt::red));
        // The model takes ownership of the items here.
        dsGetFirmsCargoData_CDS->appendRow(items);
    }
    // Set on every call, both ways, since the previous lot may have left the column in the other
    // state.
    GridCargoInfoDBTableView1->setColumnHidden(Contract, !ownBids);
    noDataLabel->setVisible(rows.recordCount() == 0);
    GridCargoInfoDBTableView1->resizeRowsToContents();
    // Count and total come from the rows passed in, not from the proxy, so filtering does not
    // change the footer.
    const QString count = QString::number(rows.recordCount());
    footerCount->setText(count);
    footerVolume->setText(volumeText(total));
    footerRecords->setText(count);
}

void TCargoInf::showLot(Tdata_Mod& data, int idGood, int idTrader, const QString& sFromOff, bool ownBids)
{
    data.getFirmsCargoData(idGood, idTrader, sFromOff);
    const dataset::ClientDataSet& consignees = *data.getFirmsCargoData_CDS;
    if (consignees.isEmpty()) {
        // The dialog itself is not on show yet, so the box belongs to the parent window.
        platform::MessageBox::show(parentWidget(), QStringLiteral("Отсутствуют грузополучатели!"));
        return;
    }
    setConsignees(consignees, ownBids);
    exec();
}
