/*
 * Decides which cells of the bid table the user may change, how currency cells are rounded and
 * shown, and what else changes after an edit. The constructor connects four signals of the model
 * and registers the object as its edit permission; stopFollowingEdits takes both back. A posted
 * edit or choice is first settled in its own row, through the dictionaries and prices, and the
 * lot-level columns are then copied into the positions. Closing a list can reload the lists that
 * depend on it, and typed text clears its dependants. Columns are recognised by name and by the
 * template's DoNotCopy and GetPrecision.
 */
#include "bidloader/entryform/EntryRules.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/UniPriceRules.h"
#include "bidloader/session/SessionState.h"
#include "platform/FormatSettings.h"

namespace {

// Currency cells whose edit changes the derived prices.
bool isPriceInput(const UniColumnSpec& column)
{
    // The name alone is not enough: the column must also have a currency or volume editor, so a
    // VAL_NAME_ENG edited through a list does not count here.
    const bool currency = column.kind == EditorKind::Currency2 || column.kind == EditorKind::Currency4
        || column.kind == EditorKind::Volume;
    return currency
        && (column.name == QLatin1String("START_PRICE") || column.name == QLatin1String("LOT_VALUE")
            || column.name == QLatin1String("VAL_NAME_ENG"));
}

} // namespace

EntryRules::EntryRules(LotRowsModel& model, EntryDictionaries& dictionaries, LotPrices& prices,
    const LotTreeView& view, const SessionState& session, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_dictionaries(dictionaries)
    , m_prices(prices)
    , m_view(view)
    , m_session(session)
{
    connect(&m_model, &LotRowsModel::editPosted, this, &EntryRules::followEdit);
    connect(&m_model, &LotRowsModel::choicePosted, this, &EntryRules::followChoice);
    connect(&m_model, &LotRowsModel::listClosed, this, &EntryRules::followListClosed);
    connect(&m_model, &LotRowsModel::textTyped, this, &EntryRules::followTypedText);
    m_model.setEditPermission(this);
}

void EntryRules::stopFollowingEdits()
{
    // Drops every connection from the model to this object at once, so a handler connected later
    // in the constructor is covered without a change here.
    disconnect(&m_model, nullptr, this, nullptr);
    m_model.setEditPermission(nullptr);
}

bool EntryRules::isColumn(const QModelIndex& cell, QLatin1String name) const
{
    const UniColumnSpec* described = columnSpec(cell.column());
    return described && described->name.compare(name, Qt::CaseInsensitive) == 0;
}

bool EntryRules::mayEdit(const QModelIndex& cell) const
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described)
        return false;
    const bool lot = m_model.isLot(cell);
    // The top row of a collapsed lot shows totals in place of its own values, so typing there
    // would change a value the user does not see.
    if (lot && m_model.isCollapsed(cell))
        return false;
    if (isColumn(cell, QLatin1String("IS_TRADE_ANALOGUES"))
        && cellOf(cell, u"ID_NAPRAV").text() == QStringLiteral("продажа"))
        return false;
    if (isColumn(cell, QLatin1String("BASE_GOOD")) && m_model.hasPositions(cell))
        return false;
    // DoNotCopy 0 marks a lot-level column. SetNodeValues overwrites it in the positions, so a
    // change made there would be lost at the lot's next edit.
    if (!lot && described->record.DoNotCopy == 0)
        return false;
    return AddrBidEditPermission(cell);
}

bool EntryRules::AddrBidEditPermission(const QModelIndex& cell) const
{
    if (!m_session.inAddressDealStage())
        return true;
    // An address deal answers a bid as it stands: the answer names its own terms, price, destination
    // and buyer, and the lot's volume, through its volumes frame; nothing else of it changes.
    static const QLatin1String kAnswerColumns[]
        = { QLatin1String("DELIVERY_PERIOD"), QLatin1String("USL_OPL"), QLatin1String("START_PRICE"),
              QLatin1String("PLACE_DESTINATION"), QLatin1String("FIRM_BUYER"), QLatin1String("CLIENT_BUYER"),
              QLatin1String("FIRM_BRANCH_BUYER"), QLatin1String("ADD_INFORMATION") };
    for (QLatin1String name : kAnswerColumns) {
        if (isColumn(cell, name))
            return true;
    }
    return isColumn(cell, QLatin1String("LOT_VALUE")) && m_model.isLot(cell);
}

bool EntryRules::mayCheck(const QModelIndex& cell, bool checked) const
{
    if (!mayEdit(cell))
        return false;
    // Clearing a box needs no more than mayEdit; the two limits below apply to setting one.
    if (!checked)
        return true;
    if (m_session.inAddressDealStage())
        return false;
    return m_model.isLot(cell) || isColumn(cell, QLatin1String("CHECK"));
}

void EntryRules::copyLotIntoPositions(const QModelIndex& cell)
{
    if (m_model.hasPositions(cell))
        SetNodeValues(cell.siblingAtColumn(0));
}

void EntryRules::SetNodeValues(const QModelIndex& lot)
{
    if (!m_model.hasPositions(lot))
        return;
    const QModelIndex top = lot.siblingAtColumn(0);
    for (int p = 0; p < m_model.rowCount(top); ++p) {
        const QModelIndex position = m_model.index(p, 0, top);
        for (const UniColumnSpec& column : m_model.columns()) {
            // Columns with another DoNotCopy value belong to the position and keep what it has.
            if (column.record.DoNotCopy != 0)
                continue;
            const UniCell value = m_model.cell(top, column.index);
            // An equal value is skipped, because writing it would go on to empty dependants that
            // still match it.
            if (m_model.cell(position, column.index) == value)
                continue;
            m_model.setCell(position, column.index, value);
            // Lot-level dependants survive this, as ClearCell passes them over on a position, and
            // get the lot's value in their own turn of the loop. The position's own dependants are
            // emptied.
            m_dictionaries.ClearDependants(column.index, position);
        }
        // Runs after all columns are copied, so the prices are worked out from the new values and
        // not from a mix of old and new.
        m_prices.setPrices(position);
    }
}

const UniColumnSpec* EntryRules::columnSpec(int column) const
{
    return m_model.column(column);
}

UniCell EntryRules::cellOf(const QModelIndex& cell, QStringView name) const
{
    const int column = m_model.columnIndex(name);
    return column >= 0 && cell.isValid() ? m_model.cell(cell.siblingAtColumn(column)) : UniCell();
}

bool EntryRules::acceptsTypedText(int column) const
{
    return m_dictionaries.acceptsTypedText(column);
}

int EntryRules::currencyDecimals(const QModelIndex& cell) const
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described)
        return 2;
    // Volume and Currency4 cells edit with four decimals. A Currency2 cell has two, or none when
    // the row's PRECISION is "0"; LOT_VALUE ignores PRECISION and keeps two.
    if (described->kind != EditorKind::Currency2)
        return 4;
    if (described->name.compare(QLatin1String("LOT_VALUE"), Qt::CaseInsensitive) == 0)
        return 2;
    return cellOf(cell, u"PRECISION").text().trimmed() == QLatin1String("0") ? 0 : 2;
}

bool EntryRules::cutsCurrencyDecimals(const QModelIndex& cell) const
{
    // The precision mark is looked for on the column after the edited one, and the currency must
    // be exactly "BYR"; otherwise typed decimals are not cut.
    const UniColumnSpec* next = columnSpec(cell.column() + 1);
    return next && !next->record.GetPrecision.isEmpty()
        && cellOf(cell, u"VAL_NAME_ENG").text() == QLatin1String("BYR");
}

double EntryRules::currencyValueKept(const QModelIndex& cell, double value) const
{
    const UniColumnSpec* described = columnSpec(cell.column());
    // Rounding is for columns whose GetPrecision is "2"; the rest keep the value as typed.
    if (!described || described->record.GetPrecision != QLatin1String("2"))
        return value;
    int decimals = 2;
    // A start price takes its decimals from the lot, even when the cell is a position's: with
    // PRECISION 0 on the lot, 12.3 is kept as 12. If PRECISION is no number, two decimals are
    // used.
    if (described->name == QLatin1String("START_PRICE")) {
        const auto precision = platform::FormatSettings::global().valueToFloat(
            cellOf(m_model.lotOf(cell), u"PRECISION").value());
        decimals = precision ? int(*precision) : 2;
    }
    return RoundToDigits(qint8(decimals), value);
}

QString EntryRules::currencyText(const QModelIndex& cell) const
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described || !cell.isValid())
        return {};
    // A collapsed lot shows its totals.
    const UniCell value = m_model.shownCell(cell);
    // These kinds are formatted with four decimals and then lose the trailing zeros, so 12.5 does
    // not appear as 12.5000. A value that is no number is shown as its text.
    if (described->kind != EditorKind::Currency2) {
        const auto number = platform::FormatSettings::global().valueToFloat(value.value());
        if (!number)
            return value.text();
        return StripTrailingZeros(platform::FormatSettings::global().formatNumber(*number, 4));
    }
    // Without a STAT_CODE_16 in the row, the SUM_NDS cell shows a dash whatever amount it holds.
    if (described->name == QLatin1String("SUM_NDS") && cellOf(cell, u"STAT_CODE_16").isEmpty())
        return QStringLiteral("-");
    return FormatAmount(
        ColumnDisplayText(value.value(), described->name), cellOf(cell, u"PRECISION").value());
}

bool EntryRules::editsVolumeInFrame(const QModelIndex& cell) const
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described || described->kind != EditorKind::Volume || !m_session.inAddressDealStage())
        return false;
    // An empty BASE_GOOD counts as no, so the volume is then edited in the cell itself.
    const UniCell base = cellOf(cell, u"BASE_GOOD");
    return base.hasValue() && base.value().toBool();
}

void EntryRules::followEdit(const QModelIndex& cell)
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described)
        return;
    const UniCell value = m_model.cell(cell);
    // The cell is reduced to the bare code before the copy below, so positions receive the code
    // and not the full text. setAutomatic takes no row and fills the focused one, so the edited
    // row has to be the focused row.
    if (described->name == QLatin1String("ID_OKRB") && value.hasValue())
        m_model.setCell(cell, UniCell::of(EntryDictionaries::setPureOkrb(value.text())));
    else if (described->name == QLatin1String("NAME_GOOD") && value.hasValue())
        m_dictionaries.setAutomatic();
    if (isPriceInput(*described))
        m_prices.setPrices(cell);
    // Comes last so that positions take the corrected code and the lot's new prices.
    copyLotIntoPositions(cell);
}

void EntryRules::followChoice(const QModelIndex& cell)
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described)
        return;
    if (described->kind != EditorKind::Combo) {
        // A check list's names and codes are all there is to it.
        copyLotIntoPositions(cell);
        return;
    }
    const QModelIndex row = cell.siblingAtColumn(0);
    m_dictionaries.followFinanceSource(row);
    const UniColumnSpec* next = columnSpec(cell.column() + 1);
    // The chosen name is followed by its code and then by the precision: for a currency in column
    // 5, the code is in 6 and the precision goes into 7 and 8.
    if ((next && !next->record.GetPrecision.isEmpty()) || described->name == QLatin1String("VAL_NAME_ENG"))
        m_dictionaries.lookUpPrecision(row, cell.column() + 2);
    copyLotIntoPositions(cell);
}

void EntryRules::followListClosed(const QModelIndex& cell, const QString& text)
{
    const UniColumnSpec* described = columnSpec(cell.column());
    if (!described)
        return;
    const QModelIndex row = cell.siblingAtColumn(0);
    const QString& name = described->name;
    if (name == QLatin1String("ACT")) {
        m_prices.setPrices(row);
    } else if (name == QLatin1String("ID_NAPRAV")) {
        // The analog mark follows the direction only in a session of type 4 and when dictionary
        // "93" gave a value; otherwise the cell stays as it is.
        if (m_dictionaries.analog().isValid() && m_session.isSessionType4())
            m_model.setCell(row, m_model.columnIndex(u"IS_TRADE_ANALOGUES"),
                UniCell::of(m_dictionaries.SetAnalogValue(text)));
    } else if (name == QLatin1String("NAME_GOOD")) {
        const QList<int> visible = m_view.visibleColumns();
        // Starts at the visible column after the goods name. If that column is hidden, indexOf
        // gives -1 and the range starts at 0, which covers all visible columns.
        const int from = int(visible.indexOf(cell.column())) + 1;
        m_dictionaries.ReloadDependentLists(from, int(visible.size()) - 1);
    } else if (name == QLatin1String("WOOD")) {
        // 3 here, and 6 and 7 below, are places among the visible columns, so they have to be
        // revised when columns are shown, hidden or moved.
        m_dictionaries.ReloadDependentLists(3, 3);
    } else if (name == QLatin1String("SIZE_GOOD")) {
        m_dictionaries.ReloadDependentLists(6, 7);
    }
}

void EntryRules::followTypedText(const QModelIndex& cell, const QString& text)
{
    // Deleting the text down to nothing leaves the dependants as they are; they are emptied as
    // soon as some text is typed.
    if (!text.isEmpty())
        m_dictionaries.ClearDependants(cell.column(), cell.siblingAtColumn(0));
}
