// Dictionary columns of the bid-entry form: list requests with the row as context, choices and what
// follows them (codes, dependants, precision, single-entry lists), finance sources.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

namespace {

// Loads the choice lists of the form's dictionary columns and applies what a choice brings with
// it. A request sends the cells of the focused row, service columns included, and the answer lands
// in the shared saArray as alternating name and code strings. A later load replaces that array, so
// code that fills cells from it has to run straight after the load for the same column. A
// dictionary column keeps the name in its own cell and the code in the next one to the right.
constexpr int kDirectionColumn = 4;

// Whether the country with that code may be offered for the row's direction.
bool countryOffered(const QString& direction, const QString& code)
{
    if (direction == QStringLiteral("продажа"))
        return code != QLatin1String("000");
    if (direction == QStringLiteral("покупка"))
        return code == QLatin1String("000") || code == QLatin1String("112");
    return false;
}

} // namespace

// Works on a copy and leaves the form's row as it is, so SendLotToSession can flatten a lot before
// the exchange has taken it.
QList<UniCell> TUniForm::rowWithServiceColumns(const QModelIndex& row) const
{
    QList<UniCell> cells;
    cells.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        cells.append(cell(row, c));
    if (!row.isValid() || columnIndex(u"name_good") < 0)
        return cells;
    const auto put = [&](QStringView name, const UniCell& value) {
        const int column = columnIndex(name);
        if (column >= 0)
            cells[column] = value;
    };
    const auto at = [&](QStringView name) {
        const int column = columnIndex(name);
        return column >= 0 ? cells.at(column) : UniCell();
    };
    const ServiceColumnValues values = session_state.serviceColumnValues();
    put(u"id_trader", UniCell::of(values.idTrader));
    put(u"name_trader", UniCell::of(values.nameTrader));
    put(u"id_stat_group", UniCell::of(bid_type));
    put(u"id_type_market", UniCell::of(type_market));
    put(u"name_saler", UniCell::of(values.nameSaler));
    put(u"id_saler", UniCell::of(values.idSaler));
    put(u"name_client", UniCell::of(values.nameClient));
    put(u"name_fclient", UniCell::of(values.nameFClient));
    // A lot numbered in another session is a new lot in this one.
    if (at(u"num_lot").hasValue() && at(u"id_session").text() != QString::number(values.idSession))
        put(u"num_lot", UniCell::null());
    // Goes after the num_lot test, which still needs the old session: a row with session 7 and lot
    // number 3 loses the number when the current session is 9.
    put(u"id_session", UniCell::of(values.idSession));
    put(u"id_firm_branch", UniCell::of(values.idFirmBranch));
    return cells;
}

void TUniForm::SetServiceColumns(const QModelIndex& row)
{
    if (!row.isValid() || columnIndex(u"name_good") < 0)
        return;
    const QList<UniCell> cells = rowWithServiceColumns(row);
    for (int c = 0; c < cells.size(); ++c) {
        if (!(cell(row, c) == cells.at(c)))
            setCell(row, c, cells.at(c));
    }
}

// Asking for a list changes the row: the service values are written into the form first, then the
// cells are flattened into wstr_arr, which SendLotToSession fills too.
QStringList TUniForm::AppendRowData(const QModelIndex& row)
{
    SetServiceColumns(row);
    wstr_arr = wireForm().rowPairs([&](int c) { return cell(row, c); });
    return wstr_arr;
}

QStringList TUniForm::requestDictionary(int column, const QModelIndex& row)
{
    const UniColumnSpec* described = columnSpec(column);
    if (!described)
        return {};
    int startId = 0;
    QString param = QString::number(described->record.DictNumber);
    if (column == 0) {
        startId = session_state.goodsGroupCode;
        param = QStringLiteral("71");
    }
    // Set before the row is flattened, because rowWithServiceColumns copies type_market into
    // id_type_market.
    type_market = session_state.id_type_market;
    const QStringList context = AppendRowData(row);
    QString result;
    return data_mod.loader().GetNsiData2(
        bid_type, column, type_market, startId, param, columnCount() * 2, context, result);
}

void TUniForm::GetNsiData1(int indx)
{
    const QModelIndex row = focusedRow();
    const UniColumnSpec* described = columnSpec(indx);
    if (!described) {
        saArray.clear();
        return;
    }
    if (indx == 0) {
        if (session_state.goodsGroupCode == -1) {
            platform::MessageBox::show(this, QStringLiteral("Ошибка при выборе товарной группы!"));
            return;
        }
    } else {
        // No list may be loaded before the goods name.
        const bool masterFilled = cell(row, described->record.FieldDeps - 1).hasValue();
        // The master cell is found through FieldDeps, which counts columns from one: 5 means the
        // cell in column 4.
        if (masterFilled && cell(row, u"NAME_GOOD").isMissing()) {
            saArray.clear();
            return;
        }
    }
    saArray = requestDictionary(indx, row);
    if (indx == kFinanceNameColumn) {
        saArrayFinace = saArray;
        data_mod.getFinance(int(saArray.size()), saArray);
    }
}

void TUniForm::LoadCombo(int indx)
{
    // The list is shown from saArray when the combo opens; loading it is what the exchange sees.
    GetNsiData1(indx);
}

void TUniForm::LoadComboFinanceFirmCargo()
{
    GetNsiData1(kFinanceNameColumn);
}

// Keeps what stands before the first dash: "12 - abc" gives "12". A text without a dash gives an
// empty string, not the whole text.
QString TUniForm::setPureOkrb(const QString& sOkrb)
{
    const qsizetype dash = sOkrb.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : sOkrb.left(dash).trimmed();
}

void TUniForm::setAutomatic()
{
    const int okrb = columnIndex(u"ID_OKRB");
    if (okrb < 0)
        return;
    GetNsiData1(okrb);
    // One entry makes two strings. An empty list or one with several entries leaves both cells as
    // they were, since there is no single choice to take.
    if (saArray.size() != 2)
        return;
    const QModelIndex row = focusedRow();
    setCell(row, okrb, UniCell::of(setPureOkrb(saArray.at(0))));
    setCell(row, u"STAT_CODE_53", UniCell::of(saArray.at(1)));
}

QString TUniForm::SetAnalogValue(const QString& direction) const
{
    if (direction.compare(QStringLiteral("покупка"), Qt::CaseInsensitive) != 0)
        return {};
    return vAnalog.isValid() && vAnalog.toString().trimmed() == QLatin1String("1") ? QStringLiteral("Да")
                                                                                   : QStringLiteral("Нет");
}

void TUniForm::SetIdTradeAnaloguesField()
{
    if (!lot_rows)
        return;
    for (QModelIndex row = lot_rows->index(0, 0); row.isValid(); row = cxTreeList1->indexBelow(row))
        setCell(row, u"IS_TRADE_ANALOGUES", UniCell::of(SetAnalogValue(cell(row, u"ID_NAPRAV").text())));
}

bool TUniForm::checkCanDelivHandEdit() const
{
    const QString condition = cell(focusedRow(), u"DELIVERY_CONDITION").text();
    return condition.isEmpty() || !sDelivery.contains(condition);
}

bool TUniForm::acceptsTypedText(int column) const
{
    return column >= 0 && column < typed_text_allowed.size() && typed_text_allowed.at(column);
}

bool TUniForm::nameGoodGateClosed(const QModelIndex& row) const
{
    const int nameGood = columnIndex(u"NAME_GOOD");
    // The test reads the code beside the goods name, so a typed name without a code keeps the gate
    // closed.
    const UniCell code = nameGood >= 0 ? cell(row, nameGood + 1) : UniCell();
    return code.isMissing();
}

DictionarySource::Access TUniForm::openList(const QModelIndex& at)
{
    const QModelIndex row = at.siblingAtColumn(0);
    const int column = at.column();
    const QString name = exactName(column);
    const UniColumnSpec* described = columnSpec(column);
    Access access;
    if (described && described->kind == EditorKind::CheckCombo) {
        access.open = !nameGoodGateClosed(row);
        return access;
    }
    // The goods name is exempt, because its own list is what opens the gate for the other columns.
    if (name != QLatin1String("NAME_GOOD") && nameGoodGateClosed(row)) {
        access.open = false;
        return access;
    }
    if (name == QLatin1String("ADD_DELIVERY_COND")) {
        if (session_state.inAddressDealStage()) {
            access.readOnly = true;
            access.editable = false;
        } else if (checkCanDelivHandEdit()) {
            typed_text_allowed[column] = true;
            access.editable = true;
        }
    }
    return access;
}

// GetNsiData1 loads for the focused row while the filters read the row passed in, so the two have
// to be the same for the list to fit.
DictionarySource::Entries TUniForm::listFor(int column, const QModelIndex& row)
{
    GetNsiData1(column);
    const UniColumnSpec* described = columnSpec(column);
    const bool checks = described && described->kind == EditorKind::CheckCombo;
    const bool country = exactName(column) == QLatin1String("ID_COUNTRY");
    const QString direction = cell(row, kDirectionColumn).text();
    Entries entries;
    // Stepping by pairs with k + 1 in range drops a last name without a code: five strings give
    // two entries.
    for (int k = 0; k + 1 < saArray.size(); k += 2) {
        const QString& code = saArray.at(k + 1);
        if (checks) {
            // Codes of a check list are integers; an entry with another code cannot be chosen.
            const auto number = platform::FormatSettings::textToInt(code);
            // The code is rewritten through QString::number because IsPlaceAllowed compares text
            // and spells its own numbers the same way; the entry itself keeps the code as it came.
            if (!number || !IsPlaceAllowed(row, QString::number(*number)))
                continue;
        } else if (country && !countryOffered(direction, code)) {
            continue;
        }
        entries.append({ saArray.at(k), code });
    }
    return entries;
}

void TUniForm::followFinanceSource(const QModelIndex& row)
{
    if (cxTreeList1->currentIndex().column() != kFinanceNameColumn || cell(row, kFinanceNameColumn).isEmpty())
        return;
    main_window.showConsigneesCommand(session_state.offersConsignees(cell(row, kFinanceIdColumn).text()));
}

void TUniForm::lookUpPrecision(const QModelIndex& row, int precisionColumn)
{
    if (!columnSpec(precisionColumn))
        return;
    iRecordIndx = lot_rows->absoluteIndex(row);
    iColumnIndx = precisionColumn;
    GetNsiData1(iColumnIndx);
    // An empty list gives "2". Only the first string counts and goes into both cells, unlike
    // AutoFillSingleEntry, which writes the entry's code beside its name.
    const QString precision = saArray.isEmpty() ? QStringLiteral("2") : saArray.at(0);
    setCell(row, iColumnIndx, UniCell::of(precision));
    setCell(row, iColumnIndx + 1, UniCell::of(precision));
    iRecordIndx = -1;
    iColumnIndx = -1;
}

void TUniForm::ClearCell(const QModelIndex& row, int column)
{
    const UniColumnSpec* described = columnSpec(column);
    // On a lot any described column is cleared; on a position only one whose DoNotCopy is above 0.
    if (!described || (!lot_rows->isLot(row) && described->record.DoNotCopy <= 0))
        return;
    setCell(row, column, UniCell::null());
    // A cleared name takes its code along, so no stale code reaches the exchange.
    if (described->isDictionary())
        setCell(row, column + 1, UniCell::null());
}

// Walks the chain of dependants depth first and leaves the starting column itself untouched. A
// dependant names its master's code cell, counted from one: for a name in column 3 the code is in
// column 4, so its dependants have FieldDeps 5. Dependants are looked for to the right only, so
// the recursion moves right at each step and ends.
void TUniForm::ClearDependants(int column, const QModelIndex& at)
{
    const QModelIndex row = at.isValid() ? at : focusedRow();
    for (int d = column + 2; d < columnCount(); ++d) {
        if (lRecord.at(d).FieldDeps == column + 2) {
            ClearDependants(d, row);
            ClearCell(row, d);
        }
    }
}

// Relies on saArray still holding the list of this same column; any size but one entry leaves the
// row unchanged.
void TUniForm::AutoFillSingleEntry(const QModelIndex& row, int column)
{
    if (saArray.size() != 2)
        return;
    setCell(row, column, UniCell::of(saArray.at(0)));
    setCell(row, column + 1, UniCell::of(saArray.at(1)));
}

void TUniForm::ReloadDependentLists(int firstVisible, int lastVisible)
{
    const QModelIndex row = focusedRow();
    const QList<int> visible = visibleColumns();
    // The bounds are places among the visible columns, not column numbers, and are cut to what
    // exists. Going left to right matters: a code filled into column 4 lets a later column with
    // FieldDeps 5 load in the same pass.
    for (int v = std::max(firstVisible, 0); v <= lastVisible && v < visible.size(); ++v) {
        const int c = visible.at(v);
        const UniColumnSpec* described = columnSpec(c);
        if (described->kind == EditorKind::Combo && cell(row, described->record.FieldDeps - 1).hasValue()) {
            LoadCombo(c);
            AutoFillSingleEntry(row, c);
        }
    }
    for (int c = 1; c < columnCount(); ++c) {
        if (exactName(c) == QLatin1String("PRECISION")) {
            GetNsiData1(c);
            AutoFillSingleEntry(row, c);
        }
    }
}

// Outside the address-deal stage every place is allowed. Within it SET_PLACE_DEST lists the
// permitted codes, which GetDBEditLot takes over from the stored lot: "5,x,7" permits 5 and 7 and
// skips x. A list that is empty or holds no number sets no restriction.
bool TUniForm::IsPlaceAllowed(const QModelIndex& row, const QString& code) const
{
    if (!session_state.inAddressDealStage())
        return true;
    const QStringList places
        = cell(row, u"SET_PLACE_DEST").text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool anyPlace = false;
    for (const QString& place : places) {
        const auto number = platform::FormatSettings::textToInt(place);
        if (!number)
            continue; // a part that is no number names no place
        anyPlace = true;
        if (QString::number(*number) == code)
            return true;
    }
    return !anyPlace;
}
