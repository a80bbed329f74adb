/*
 * Fetches deposit figures from the exchange and shows them as text in a read-only grid.
 * GetDepositInfoData() sets the parameters, opens the dataset and has fillGrid() copy its records
 * into the item model, with one column table deciding field, caption, formatting and visibility.
 * The grid holds copies, so a change in the dataset shows only after another fill. Loading and
 * showing are separate calls: showFigures() puts up whatever was loaded last.
 */
#include "bidloader/views/deposit.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/sumAndRound.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct DepositColumn {
    const char* field;
    const char* caption;
    // Such a value is formatted by amountText() with the row's precision, and its cell is centred.
    bool amount;
    // A column with false here is still filled in the model; only the view hides it.
    bool shown;
};

// The grid's columns, in order.
const DepositColumn kColumns[] = {
    { "num", "№ п/п", false, true },
    { "name_sh", "Наименование участника/клиента брокера", false, true },
    { "REG_NUMBER", "Рег. № участника/клиента брокера", false, true },
    { "min_deposit", "Минимальная сумма задатка", true, true },
    { "requiredDeposit", "Расчетная сумма задатка", true, true },
    { "free_deposit", "Свободный задаток", true, true },
    { "lock_deposit", "Заблокированный задаток", true, false },
    { "name_eng", "Валюта", false, true },
    { "precision", "precision", false, false },
};

constexpr int kMaxLines = 5;

} // namespace

TdepositForm::TdepositForm(Tdata_Mod& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , data_module(data)
{
    setObjectName(QStringLiteral("depositForm"));
    setWindowTitle(QStringLiteral("Задаток"));
    // Keeps this window out of Qt's decision to quit when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 300);

    DepositCDS = new dataset::ClientDataSet(this);
    DepositCDS->setObjectName(QStringLiteral("DepositCDS"));
    DepositCDS->setRemoteServer(&data_module.SoapConnection1);

    DepositDSR = new QStandardItemModel(0, int(std::size(kColumns)), this);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        DepositDSR->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].caption));
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DepositDSR);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSortingEnabled(false);
    cxGrid1->setWordWrap(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    cxGrid1->horizontalHeader()->setSectionsMovable(false);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        cxGrid1->setColumnHidden(c, !kColumns[c].shown);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);

    // Connected after setModel(), because that call gives the view a new selection model and a
    // connection to the earlier one would miss the row changes.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { emit focusedRowChanged(); });
}

void TdepositForm::GetDepositInfoData(int id_trader, int id_firm, int id_session, const QString& vsIdnaprav)
{
    DepositCDS->close();
    datamod::recreateParams(*DepositCDS, datamod::providerSpec(datamod::Provider::depositInfo));
    dataset::Params& params = DepositCDS->params();
    params.setValue(u"viIdTrader", id_trader);
    params.setValue(u"viIdFirm", id_firm);
    params.setValue(u"viIdSession", id_session);
    params.setValue(u"vsIdNaprav", vsIdnaprav);
    // fillGrid() only appends, so the old rows must go first. Removing them before open() also
    // means that a load ending in an exception leaves an empty grid, not the figures of the
    // previous request.
    DepositDSR->removeRows(0, DepositDSR->rowCount());
    DepositCDS->open();
    fillGrid();
}

bool TdepositForm::hasRows() const
{
    // The active check comes first, so a dataset that is closed or was never opened counts as
    // having no rows.
    return DepositCDS->isActive() && DepositCDS->recordCount() > 0;
}

QString TdepositForm::amountText(const QString& field, const QVariant& value, const QVariant& precision)
{
    const QString text = platform::FormatSettings::global().valueToText(value);
    // Only these two fields turn an empty text into a dash; for the others the empty text goes on
    // to FormatAmount().
    const bool dashWhenEmpty = field.compare(QLatin1String("min_deposit"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("requiredDeposit"), Qt::CaseInsensitive) == 0;
    if (dashWhenEmpty && text.isEmpty())
        return QStringLiteral("-");
    return FormatAmount(text, precision);
}

void TdepositForm::fillGrid()
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    const int precisionField = DepositCDS->fieldIndex(u"precision");
    for (int r = 0; r < DepositCDS->recordCount(); ++r) {
        // Precision belongs to the record, so amounts in one column may be formatted differently
        // from row to row. Without that field an invalid value is passed on.
        const QVariant precision = precisionField < 0 ? QVariant() : DepositCDS->valueAt(r, precisionField);
        QList<QStandardItem*> items;
        for (const DepositColumn& column : kColumns) {
            const QString field = QString::fromUtf8(column.field);
            const int index = DepositCDS->fieldIndex(field);
            // A field the dataset lacks yields an invalid value instead of an access at index -1,
            // and its column keeps its place in the row.
            const QVariant value = index < 0 ? QVariant() : DepositCDS->valueAt(r, index);
            auto* item = new QStandardItem(
                column.amount ? amountText(field, value, precision) : formats.valueToText(value));
            if (column.amount || qstrcmp(column.field, "name_eng") == 0)
                item->setTextAlignment(Qt::AlignCenter);
            items.append(item);
        }
        // The model takes ownership of the items.
        DepositDSR->appendRow(items);
    }
    cxGrid1->resizeRowsToContents();
    // Rows first grow to fit their wrapped text and are then capped: with a line spacing of 16 the
    // limit is 16 × 5 + 6 = 86 pixels, so a row of 120 shrinks to 86 and one of 30 stays.
    const int maxHeight = cxGrid1->fontMetrics().lineSpacing() * kMaxLines + 6;
    for (int r = 0; r < DepositDSR->rowCount(); ++r)
        cxGrid1->setRowHeight(r, std::min(cxGrid1->rowHeight(r), maxHeight));
}

void TdepositForm::showFigures()
{
    // The flag limits centring to the first call, so a place the user moved the window to is kept.
    // For an available area of 1920 × 1040 at the origin and a 900 × 300 window, the centres (959,
    // 519) and (449, 149) give the position (510, 370).
    if (!centred) {
        centred = true;
        if (QScreen* desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
    }
    show();
    raise();
}

void TdepositForm::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window: the view shows it again on the next press of its button.
    event->ignore();
    hide();
    // Emitted after hide(), so receivers find the window already hidden.
    emit closed();
}
