// Dictionary columns of the bid-entry form: list requests with the row as context, choices and what
// follows them (codes, dependants, precision, single-entry lists), finance sources.
#include "bidloader/entryform/EntryDictionaries.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

namespace {

// The direction is read by this fixed index and not looked up by name as NAME_GOOD is, so the
// form's template has to keep it in its fifth column.
constexpr int kDirectionColumn = 4;

// Whether the country with that code may be offered for the row's direction.
bool countryOffered(const QString& direction, const QString& code)
{
    if (direction == QStringLiteral("продажа"))
        return code != QLatin1String("000");
    if (direction == QStringLiteral("покупка"))
        return code == QLatin1String("000") || code == QLatin1String("112");
    // Both directions are compared exactly, case included. A row with an empty or differently
    // spelled direction therefore gets no country at all, and listFor returns an empty list for
    // it.
    return false;
}

} // namespace

EntryDictionaries::EntryDictionaries(QWidget& owner, LotRowsModel& rows, LotTreeView& view, LotSender& sender,
    const SessionState& session, MainWindowRequests& mainWindow, Tdata_Mod& data, int bidType,
    QVariant analog, QString deliveryConditions)
    : m_owner(owner)
    , m_rows(rows)
    , m_view(view)
    , m_sender(sender)
    , m_session(session)
    , m_mainWindow(mainWindow)
    , m_data(data)
    , bid_type(bidType)
    , vAnalog(std::move(analog))
    , sDelivery(std::move(deliveryConditions))
{
    // acceptsTypedText and openList index this list by column number, so the model must give its
    // columns in index order, with one flag for each.
    for (const UniColumnSpec& column : m_rows.columns())
        m_typedTextAllowed.append(column.readOnly);
}

// Static because its result is an argument of the constructor: the analog has to be read before
// there is an object to hold it.
QVariant EntryDictionaries::readAnalog(Tdata_Mod& data, int bidType, int typeMarket)
{
    data.GetNsiSimple(QStringLiteral("93"), QString::number(bidType), QString(), QString::number(typeMarket));
    dataset::ClientDataSet& analog = *data.cdsGetNsiSimple;
    if (analog.isEmpty())
        return {};
    analog.first();
    return analog.value(u"name");
}

QModelIndex EntryDictionaries::focusedRow() const
{
    return m_rows.rowOf(m_view.currentIndex());
}

const UniColumnSpec* EntryDictionaries::columnSpec(int column) const
{
    return m_rows.column(column);
}

QString EntryDictionaries::exactName(int column) const
{
    const UniColumnSpec* described = columnSpec(column);
    return described ? described->name : QString();
}

QStringList EntryDictionaries::requestDictionary(int column, const QModelIndex& row)
{
    const UniColumnSpec* described = columnSpec(column);
    if (!described)
        return {};
    // Every column asks for the dictionary its template record names, starting from 0. The first
    // column is the exception: it asks for "71" and starts from the session's goods group.
    int startId = 0;
    QString param = QString::number(described->record.DictNumber);
    if (column == 0) {
        startId = m_session.goodsGroupCode;
        param = QStringLiteral("71");
    }
    // The sender has to hold the session's market type before the request goes out, because the
    // call below reads it back through typeMarket().
    m_sender.setTypeMarket(m_session.id_type_market);
    const QStringList context = m_sender.AppendRowData(row);
    QString result;
    return m_data.loader().GetNsiData2(
        bid_type, column, m_sender.typeMarket(), startId, param, m_rows.columnCount() * 2, context, result);
}

void EntryDictionaries::GetNsiData1(int indx)
{
    const QModelIndex row = focusedRow();
    const UniColumnSpec* described = columnSpec(indx);
    // An unknown column empties the list, so a caller that reads saArray next does not take the
    // previous column's entries for this one's.
    if (!described) {
        saArray.clear();
        return;
    }
    if (indx == 0) {
        if (m_session.goodsGroupCode == -1) {
            platform::MessageBox::show(&m_owner, QStringLiteral("Ошибка при выборе товарной группы!"));
            return;
        }
    } else {
        // No list may be loaded before the goods name.
        const bool masterFilled = m_rows.cell(row, described->record.FieldDeps - 1).hasValue();
        // FieldDeps counts columns from 1 and points at the master's code column. With a master
        // name at index 2 and its code at 3, FieldDeps is 4, and FieldDeps - 1 reads the code.
        if (masterFilled && m_rows.cell(row, m_rows.columnIndex(u"NAME_GOOD")).isMissing()) {
            saArray.clear();
            return;
        }
    }
    saArray = requestDictionary(indx, row);
    // The next request for another column overwrites saArray, so the finance sources are kept in a
    // list of their own and also handed to the data module.
    if (indx == kFinanceNameColumn) {
        saArrayFinace = saArray;
        m_data.getFinance(int(saArray.size()), saArray);
    }
}

void EntryDictionaries::LoadComboFinanceFirmCargo()
{
    GetNsiData1(kFinanceNameColumn);
}

QString EntryDictionaries::setPureOkrb(const QString& sOkrb)
{
    // Keeps what stands before the first dash: "12.34 - timber" gives "12.34". Text without a dash
    // gives an empty string, so pass the full dictionary text and not a code that was already cut.
    const qsizetype dash = sOkrb.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : sOkrb.left(dash).trimmed();
}

void EntryDictionaries::setAutomatic()
{
    const int okrb = m_rows.columnIndex(u"ID_OKRB");
    if (okrb < 0)
        return;
    GetNsiData1(okrb);
    // Two strings are one name and code pair. With no entry or with several there is no single
    // answer, and both fields keep what they have.
    if (saArray.size() != 2)
        return;
    const QModelIndex row = focusedRow();
    m_rows.setCell(row, okrb, UniCell::of(setPureOkrb(saArray.at(0))));
    m_rows.setCell(row, m_rows.columnIndex(u"STAT_CODE_53"), UniCell::of(saArray.at(1)));
}

QString EntryDictionaries::SetAnalogValue(const QString& direction) const
{
    // Letter case does not matter here, unlike in countryOffered. For a purchase, an invalid
    // analog or one other than "1" gives "Нет".
    if (direction.compare(QStringLiteral("покупка"), Qt::CaseInsensitive) != 0)
        return {};
    return vAnalog.isValid() && vAnalog.toString().trimmed() == QLatin1String("1") ? QStringLiteral("Да")
                                                                                   : QStringLiteral("Нет");
}

bool EntryDictionaries::checkCanDelivHandEdit() const
{
    const QString condition = m_rows.cell(focusedRow(), m_rows.columnIndex(u"DELIVERY_CONDITION")).text();
    // A case-sensitive substring test: with "FCA, CPT" in sDelivery, a row with "FCA" has to use
    // the list, while "EXW" or an empty condition lets the user type.
    return condition.isEmpty() || !sDelivery.contains(condition);
}

bool EntryDictionaries::acceptsTypedText(int column) const
{
    return column >= 0 && column < m_typedTextAllowed.size() && m_typedTextAllowed.at(column);
}

bool EntryDictionaries::nameGoodGateClosed(const QModelIndex& row) const
{
    // The gate looks at the code in the column after NAME_GOOD and not at the name, so a name that
    // has no code beside it still keeps the other lists shut.
    const int nameGood = m_rows.columnIndex(u"NAME_GOOD");
    const UniCell code = nameGood >= 0 ? m_rows.cell(row, nameGood + 1) : UniCell();
    return code.isMissing();
}

DictionarySource::Access EntryDictionaries::openList(const QModelIndex& at)
{
    const QModelIndex row = at.siblingAtColumn(0);
    const int column = at.column();
    const QString name = exactName(column);
    const UniColumnSpec* described = columnSpec(column);
    Access access;
    // Check lists leave here, so the rules by column name below do not apply to them.
    if (described && described->kind == EditorKind::CheckCombo) {
        access.open = !nameGoodGateClosed(row);
        return access;
    }
    // NAME_GOOD itself must pass while its code is missing; otherwise the user could never choose
    // the goods that open the other lists.
    if (name != QLatin1String("NAME_GOOD") && nameGoodGateClosed(row)) {
        access.open = false;
        return access;
    }
    if (name == QLatin1String("ADD_DELIVERY_COND")) {
        if (m_session.inAddressDealStage()) {
            access.readOnly = true;
            access.editable = false;
        } else if (checkCanDelivHandEdit()) {
            // The flag belongs to the column and not to the row. Nothing sets it back, so
            // acceptsTypedText answers true for the other rows too until the form's dictionaries
            // are recreated.
            m_typedTextAllowed[column] = true;
            access.editable = true;
        }
    }
    return access;
}

DictionarySource::Entries EntryDictionaries::listFor(int column, const QModelIndex& row)
{
    GetNsiData1(column);
    const UniColumnSpec* described = columnSpec(column);
    const bool checks = described && described->kind == EditorKind::CheckCombo;
    const bool country = exactName(column) == QLatin1String("ID_COUNTRY");
    const QString direction = m_rows.cell(row, kDirectionColumn).text();
    Entries entries;
    // Names stand at even places and codes at odd ones. The bound k + 1 drops a last name that
    // came without a code.
    for (int k = 0; k + 1 < saArray.size(); k += 2) {
        const QString& code = saArray.at(k + 1);
        if (checks) {
            // Codes of a check list are integers; an entry with another code cannot be chosen.
            const auto number = platform::FormatSettings::textToInt(code);
            if (!number || !IsPlaceAllowed(row, QString::number(*number)))
                continue;
        } else if (country && !countryOffered(direction, code)) {
            continue;
        }
        entries.append({ saArray.at(k), code });
    }
    return entries;
}

void EntryDictionaries::followFinanceSource(const QModelIndex& row)
{
    // Reacts only while the focus is in the finance name column and the row has a name there, so
    // choices in other columns leave the consignees command as it is.
    if (m_view.currentIndex().column() != kFinanceNameColumn
        || m_rows.cell(row, kFinanceNameColumn).isEmpty())
        return;
    m_mainWindow.showConsigneesCommand(m_session.offersConsignees(m_rows.cell(row, kFinanceIdColumn).text()));
}

void EntryDictionaries::lookUpPrecision(const QModelIndex& row, int precisionColumn)
{
    if (!columnSpec(precisionColumn))
        return;
    // Both fields are set before the request and reset after the cells are written, because
    // precisionLookUpPending answers from iRecordIndx in the meantime.
    iRecordIndx = m_rows.absoluteIndex(row);
    iColumnIndx = precisionColumn;
    GetNsiData1(iColumnIndx);
    // The precision is the name of the first entry, or two decimals when the exchange offers none.
    // It goes into the name column and the code column alike.
    const QString precision = saArray.isEmpty() ? QStringLiteral("2") : saArray.at(0);
    m_rows.setCell(row, iColumnIndx, UniCell::of(precision));
    m_rows.setCell(row, iColumnIndx + 1, UniCell::of(precision));
    iRecordIndx = -1;
    iColumnIndx = -1;
}

void EntryDictionaries::ClearCell(const QModelIndex& row, int column)
{
    const UniColumnSpec* described = columnSpec(column);
    // On a position, a column with DoNotCopy of 0 or less is left alone: the lot owns that value,
    // and EntryRules::SetNodeValues copies it down.
    if (!described || (!m_rows.isLot(row) && described->record.DoNotCopy <= 0))
        return;
    m_rows.setCell(row, column, UniCell::null());
    // A cleared name takes its code along, so no stale code reaches the exchange.
    if (described->isDictionary())
        m_rows.setCell(row, column + 1, UniCell::null());
}

void EntryDictionaries::ClearDependants(int column, const QModelIndex& at)
{
    const QModelIndex row = at.isValid() ? at : focusedRow();
    // Starts behind the column's own code, at column + 2. Each recursive call begins further
    // right, so the recursion ends even if the template's dependencies are wrong.
    for (int d = column + 2; d < m_rows.columnCount(); ++d) {
        // The same 1-based reference to the code column: for column 2 the code is at index 3, and
        // dependants carry FieldDeps 4.
        if (columnSpec(d)->record.FieldDeps == column + 2) {
            ClearDependants(d, row);
            ClearCell(row, d);
        }
    }
}

void EntryDictionaries::AutoFillSingleEntry(const QModelIndex& row, int column)
{
    // Works on whatever list came last, so call it directly after GetNsiData1 for the same column;
    // a request in between would fill the cell from another dictionary.
    if (saArray.size() != 2)
        return;
    m_rows.setCell(row, column, UniCell::of(saArray.at(0)));
    m_rows.setCell(row, column + 1, UniCell::of(saArray.at(1)));
}

void EntryDictionaries::ReloadDependentLists(int firstVisible, int lastVisible)
{
    const QModelIndex row = focusedRow();
    const QList<int> visible = m_view.visibleColumns();
    // The bounds are places among the visible columns, not column indexes, and are clipped to what
    // is shown: with seven visible columns, a range of 6 to 7 loads just the one at place 6.
    for (int v = std::max(firstVisible, 0); v <= lastVisible && v < visible.size(); ++v) {
        const int c = visible.at(v);
        const UniColumnSpec* described = columnSpec(c);
        // A list is asked for only when its master's code is filled; without it the exchange would
        // be queried with no choice to depend on.
        if (described->kind == EditorKind::Combo
            && m_rows.cell(row, described->record.FieldDeps - 1).hasValue()) {
            GetNsiData1(c);
            AutoFillSingleEntry(row, c);
        }
    }
    // The precision is refreshed whether or not its column is visible and whatever range was asked
    // for.
    for (int c = 1; c < m_rows.columnCount(); ++c) {
        if (exactName(c) == QLatin1String("PRECISION")) {
            GetNsiData1(c);
            AutoFillSingleEntry(row, c);
        }
    }
}

bool EntryDictionaries::IsPlaceAllowed(const QModelIndex& row, const QString& code) const
{
    if (!m_session.inAddressDealStage())
        return true;
    const QStringList places = m_rows.cell(row, m_rows.columnIndex(u"SET_PLACE_DEST"))
                                   .text()
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool anyPlace = false;
    for (const QString& place : places) {
        // Places are compared as numbers written out again, the form in which listFor passes the
        // code. "3,x,7" allows "3" and "7" and skips the "x".
        const auto number = platform::FormatSettings::textToInt(place);
        if (!number)
            continue; // a part that is no number names no place
        anyPlace = true;
        if (QString::number(*number) == code)
            return true;
    }
    // A row that names no numeric place sets no limit, so every code is allowed; once one number
    // is found, codes outside the row's places are refused.
    return !anyPlace;
}
