// Dictionary columns of the bid-entry form: list requests with the row as context, choices and what
// follows them (codes, dependants, precision, single-entry lists), finance sources, check combos.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/entryform/UniBidModel.h"
#include "bidloader/entryform/UniEditorsCombo.h"
#include "bidloader/entryform/UniTreeView.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QSignalBlocker>

namespace {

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

void TUniForm::SetServiceColumns(const QModelIndex& row)
{
    if (!row.isValid() || columnIndex(u"name_good") < 0)
        return;
    const ServiceColumnValues values = m_mainWindow.serviceColumnValues();
    setCell(row, u"id_trader", UniCell::of(values.idTrader));
    setCell(row, u"name_trader", UniCell::of(values.nameTrader));
    setCell(row, u"id_stat_group", UniCell::of(bid_type));
    setCell(row, u"id_type_market", UniCell::of(type_market));
    setCell(row, u"name_saler", UniCell::of(values.nameSaler));
    setCell(row, u"id_saler", UniCell::of(values.idSaler));
    setCell(row, u"name_client", UniCell::of(values.nameClient));
    setCell(row, u"name_fclient", UniCell::of(values.nameFClient));
    // A lot numbered in another session is a new lot in this one.
    const UniCell numLot = cell(row, u"num_lot");
    if (numLot.hasValue() && cell(row, u"id_session").text() != QString::number(values.idSession))
        setCell(row, u"num_lot", UniCell::null());
    setCell(row, u"id_session", UniCell::of(values.idSession));
    setCell(row, u"id_firm_branch", UniCell::of(values.idFirmBranch));
}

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
        startId = m_mainWindow.goodsGroupCode();
        param = QStringLiteral("71");
    }
    type_market = m_session.id_type_market;
    const QStringList context = AppendRowData(row);
    QString result;
    return m_data.loader().GetNsiData2(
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
        if (m_mainWindow.goodsGroupCode() == -1) {
            platform::MessageBox::show(this, QStringLiteral("Ошибка при выборе товарной группы!"));
            return;
        }
    } else {
        // No list may be loaded before the goods name.
        const bool masterFilled = cell(row, described->record.FieldDeps - 1).hasValue();
        if (masterFilled && cell(row, u"NAME_GOOD").isMissing()) {
            saArray.clear();
            return;
        }
    }
    saArray = requestDictionary(indx, row);
    if (indx == kFinanceNameColumn) {
        saArrayFinace = saArray;
        m_data.getFinance(int(saArray.size()), saArray);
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
    if (!m_model)
        return;
    for (QModelIndex row = m_model->index(0, 0); row.isValid(); row = cxTreeList1->indexBelow(row))
        setCell(row, u"IS_TRADE_ANALOGUES", UniCell::of(SetAnalogValue(cell(row, u"ID_NAPRAV").text())));
}

bool TUniForm::checkCanDelivHandEdit() const
{
    const QString condition = cell(focusedRow(), u"DELIVERY_CONDITION").text();
    return condition.isEmpty() || !sDelivery.contains(condition);
}

bool TUniForm::acceptsTypedText(int column) const
{
    return column >= 0 && column < m_typedTextAllowed.size() && m_typedTextAllowed.at(column);
}

bool TUniForm::nameGoodGateClosed(const QModelIndex& row) const
{
    const int nameGood = columnIndex(u"NAME_GOOD");
    const UniCell code = nameGood >= 0 ? cell(row, nameGood + 1) : UniCell();
    return code.isMissing();
}

void TUniForm::ComboInitPopup(const QModelIndex& at, DropDownCombo& combo)
{
    const QModelIndex row = at.siblingAtColumn(0);
    const int column = at.column();
    const QString name = exactName(column);
    const QSignalBlocker blocker(&combo);
    if (name != QLatin1String("NAME_GOOD") && nameGoodGateClosed(row)) {
        combo.setReadOnly(true);
        combo.clear();
        return;
    }
    combo.setReadOnly(false);
    if (name == QLatin1String("ADD_DELIVERY_COND")) {
        if (m_session.inAddressDealStage()) {
            combo.setReadOnly(true);
            combo.setEditable(false);
        } else if (checkCanDelivHandEdit()) {
            m_typedTextAllowed[column] = true;
            combo.setEditable(true);
        }
    }
    GetNsiData1(column);
    const QString shown = cell(row, column).text();
    const QString direction = cell(row, kDirectionColumn).text();
    const bool country = name == QLatin1String("ID_COUNTRY");
    combo.clear();
    // Each item remembers its pair, so a filtered list still writes the code of the chosen name.
    for (int k = 0; k + 1 < saArray.size(); k += 2) {
        if (!country || countryOffered(direction, saArray.at(k + 1)))
            combo.addItem(saArray.at(k), k);
    }
    combo.setCurrentIndex(combo.findText(shown));
    if (combo.isEditable())
        combo.setEditText(shown);
}

void TUniForm::writeChoice(const QModelIndex& row, int column, int pairIndex)
{
    setCell(row, column + 1, UniCell::of(saArray.at(pairIndex + 1)));
    setCell(row, column, UniCell::of(saArray.at(pairIndex)));
    followFinanceSource(row);
}

void TUniForm::followFinanceSource(const QModelIndex& row)
{
    if (cxTreeList1->currentIndex().column() != kFinanceNameColumn || cell(row, kFinanceNameColumn).isEmpty())
        return;
    m_mainWindow.showConsigneesCommand(m_session.offersConsignees(cell(row, kFinanceIdColumn).text()));
}

void TUniForm::lookUpPrecision(const QModelIndex& row, int precisionColumn)
{
    if (!columnSpec(precisionColumn))
        return;
    iRecordIndx = m_model->absoluteIndex(row);
    iColumnIndx = precisionColumn;
    GetNsiData1(iColumnIndx);
    const QString precision = saArray.isEmpty() ? QStringLiteral("2") : saArray.at(0);
    setCell(row, iColumnIndx, UniCell::of(precision));
    setCell(row, iColumnIndx + 1, UniCell::of(precision));
    iRecordIndx = -1;
    iColumnIndx = -1;
}

void TUniForm::ComboCloseUp(const QModelIndex& at, DropDownCombo& combo)
{
    const QModelIndex row = at.siblingAtColumn(0);
    const int column = at.column();
    const QString name = exactName(column);
    const int item = combo.currentIndex();
    const bool chosen = item >= 0 && combo.itemText(item) == combo.currentText();
    const int pair = chosen ? combo.itemData(item).toInt() : -1;
    if (pair >= 0 && pair + 1 < saArray.size() && !combo.currentText().isEmpty()) {
        writeChoice(row, column, pair);
        const UniColumnSpec* next = columnSpec(column + 1);
        if ((next && !next->record.GetPrecision.isEmpty()) || name == QLatin1String("VAL_NAME_ENG"))
            lookUpPrecision(row, column + 2);
    }
    if (name == QLatin1String("ACT")) {
        setPrices(row);
    } else if (name == QLatin1String("ID_NAPRAV")) {
        if (vAnalog.isValid() && m_session.vTypeSession.isValid() && m_session.vTypeSession.toInt() == 4)
            setCell(row, u"IS_TRADE_ANALOGUES", UniCell::of(SetAnalogValue(combo.currentText())));
    } else if (name == QLatin1String("NAME_GOOD")) {
        QList<int> visible;
        for (int c = 0; c < columnCount(); ++c) {
            if (!cxTreeList1->isColumnHidden(c))
                visible.append(c);
        }
        const int from = int(visible.indexOf(column)) + 1;
        ReloadDependentLists(from, int(visible.size()) - 1);
    } else if (name == QLatin1String("WOOD")) {
        ReloadDependentLists(3, 3);
    } else if (name == QLatin1String("SIZE_GOOD")) {
        ReloadDependentLists(6, 7);
    }
}

void TUniForm::ComboEditValueChanged(const QModelIndex& at, const QString& text)
{
    if (!text.isEmpty())
        ClearDependants(at.column(), at.siblingAtColumn(0));
}

void TUniForm::ClearCell(const QModelIndex& row, int column)
{
    const UniColumnSpec* described = columnSpec(column);
    if (!described || (!m_model->isLot(row) && described->record.DoNotCopy <= 0))
        return;
    setCell(row, column, UniCell::null());
    // A cleared name takes its code along, so no stale code reaches the exchange.
    if (described->isDictionary())
        setCell(row, column + 1, UniCell::null());
}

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
    QList<int> visible;
    for (int c = 0; c < columnCount(); ++c) {
        if (!cxTreeList1->isColumnHidden(c))
            visible.append(c);
    }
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

void TUniForm::cxTreeList1Edited(const QModelIndex& at)
{
    const QModelIndex row = at.siblingAtColumn(0);
    const QString name = exactName(at.column());
    if (name == QLatin1String("ID_OKRB") && cell(row, at.column()).hasValue())
        setCell(row, at.column(), UniCell::of(setPureOkrb(cell(row, at.column()).text())));
    else if (name == QLatin1String("NAME_GOOD") && cell(row, at.column()).hasValue())
        setAutomatic();
}

bool TUniForm::IsPlaceAllowed(const QModelIndex& row, const QString& code) const
{
    if (!m_session.inAddressDealStage())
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

void TUniForm::CheckComboInitPopup(const QModelIndex& at, CheckComboBox& combo)
{
    const QModelIndex row = at.siblingAtColumn(0);
    const QSignalBlocker blocker(&combo);
    combo.clear();
    if (nameGoodGateClosed(row)) {
        combo.setReadOnly(true);
    } else {
        combo.setReadOnly(false);
        GetNsiData1(at.column());
        for (int k = 0; k + 1 < saArray.size(); k += 2) {
            // Codes of this list are integers; an entry with another code cannot be chosen.
            const auto code = platform::FormatSettings::textToInt(saArray.at(k + 1));
            if (code && IsPlaceAllowed(row, QString::number(*code)))
                combo.addCheckItem(saArray.at(k), k);
        }
    }
    combo.restoreChecks(cell(row, at.column()).text());
}

QString TUniForm::CheckedCodesText(const CheckComboBox& combo, const QModelIndex&) const
{
    QStringList codes;
    for (int item : combo.checkedItems()) {
        const int pair = combo.itemData(item).toInt();
        if (pair + 1 < saArray.size())
            codes.append(saArray.at(pair + 1));
    }
    return codes.join(QLatin1Char(','));
}

void TUniForm::CheckComboCloseUp(const QModelIndex& at, CheckComboBox& combo)
{
    if (combo.count() == 0 || saArray.isEmpty())
        return;
    const QModelIndex row = at.siblingAtColumn(0);
    const QString names = combo.checkedText();
    setCell(row, at.column(), names.isEmpty() ? UniCell::null() : UniCell::of(names));
    const QString codes = CheckedCodesText(combo, row);
    setCell(row, at.column() + 1, codes.isEmpty() ? UniCell::null() : UniCell::of(codes));
}
