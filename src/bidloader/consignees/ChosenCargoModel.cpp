/*
 * Presents a lot's consignees as an editable table over a list owned elsewhere. The model keeps a
 * reference, so the list must outlive it, and changes made to the list directly must be followed
 * by reload(). Its own changes to the rows are announced to the views around the change itself.
 * The display role gives texts and the edit role raw values and codes; setData takes the latter
 * back and accepts a code only if choices() offers it for that row.
 */
#include "bidloader/consignees/ChosenCargoModel.h"

#include "bidloader/consignees/CargoRules.h"
#include "platform/FormatSettings.h"

#include <cmath>

ChosenCargoModel::ChosenCargoModel(QList<CargoRecord>& consignees, QObject* parent)
    : QAbstractTableModel(parent)
    , m_consignees(consignees)
{
}

void ChosenCargoModel::reload()
{
    // The reset makes attached views drop their indexes and read everything again.
    beginResetModel();
    endResetModel();
}

void ChosenCargoModel::append(const CargoRecord& consignee)
{
    const int row = int(m_consignees.size());
    // The views must hear of the new row before the list grows; its number is the size before the
    // append.
    beginInsertRows({}, row, row);
    m_consignees.append(consignee);
    endInsertRows();
}

void ChosenCargoModel::removeAt(int row)
{
    if (row < 0 || row >= m_consignees.size())
        return;
    beginRemoveRows({}, row, row);
    m_consignees.removeAt(row);
    endRemoveRows();
}

void ChosenCargoModel::removeAll()
{
    // A reset also works for an empty list, for which there would be no valid row range to remove.
    beginResetModel();
    m_consignees.clear();
    endResetModel();
}

int ChosenCargoModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_consignees.size());
}

int ChosenCargoModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ChosenCargoModel::volumeText(double volume)
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    QString text = formats.formatNumber(volume, 4);
    const qsizetype separator = text.indexOf(formats.decimalSeparator);
    // Zeros are trimmed only after a decimal separator; otherwise 100 would shrink to 1. With ","
    // as separator, "2,5000" becomes "2,5", and "3,0000" becomes "3," and then loses the bare
    // separator too.
    if (separator >= 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.size() == separator + 1)
            text.chop(1);
    }
    return text;
}

QString ChosenCargoModel::financeName(const std::optional<int>& id) const
{
    if (!id)
        return {};
    for (const FinanceSource& source : m_finance) {
        if (source.ID_FINANCE == *id)
            return source.NAME_FINANCE;
    }
    // A code missing from the sources shows as blank, though the edit role still returns it.
    return {};
}

QList<std::pair<int, QString>> ChosenCargoModel::choices(const QModelIndex& index) const
{
    QList<std::pair<int, QString>> offered;
    if (!index.isValid())
        return offered;
    if (index.column() == IdFin) {
        for (const FinanceSource& source : m_finance)
            offered.append({ source.ID_FINANCE, source.NAME_FINANCE });
    } else if (index.column() == NameDoc) {
        // The kinds depend on the consignee's flags, so the index must be one of this model's own,
        // not a proxy's.
        for (const ContractKind& kind : offeredContractKinds(m_consignees.at(index.row())))
            offered.append({ kind.code, kind.text });
    }
    return offered;
}

QVariant ChosenCargoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const CargoRecord& consignee = m_consignees.at(index.row());
    const bool edit = role == Qt::EditRole;
    // An empty code becomes an invalid QVariant, which the delegate shows as no selection.
    const auto optional = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
    switch (index.column()) {
    case NameFirm: return consignee.NAME_FIRM;
    case CargoValue:
        if (!consignee.CARGO_VALUE)
            return {};
        // The editor gets the full number; the text has grouping and at most four decimals.
        return edit ? QVariant(*consignee.CARGO_VALUE) : QVariant(volumeText(*consignee.CARGO_VALUE));
    case EdIzm: return consignee.ed_izm;
    case Location: return consignee.LOCATION;
    case IdFin: return edit ? optional(consignee.ID_FIN) : QVariant(financeName(consignee.ID_FIN));
    case NameDoc: return edit ? optional(consignee.ID_DOC) : QVariant(consignee.NAME_DOC);
    case IdFirm: return consignee.ID_FIRM;
    case IdGood: return consignee.ID_GOOD;
    default: return {};
    }
}

bool ChosenCargoModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    CargoRecord& consignee = m_consignees[index.row()];
    switch (index.column()) {
    case CargoValue: {
        // A null value clears the volume, which is different from storing 0: the cell then shows
        // nothing.
        if (!value.isValid() || value.isNull()) {
            consignee.CARGO_VALUE.reset();
            break;
        }
        bool isNumber = false;
        const double volume = value.toDouble(&isNumber);
        if (!isNumber || !std::isfinite(volume))
            return false;
        consignee.CARGO_VALUE = volume;
        break;
    }
    case Location: consignee.LOCATION = value.toString().left(kLocationLength); break;
    case IdFin:
    case NameDoc: {
        // Only a code the cell offers is taken; an empty choice leaves the cell as it was.
        const int code = value.toInt();
        bool offered = false;
        for (const auto& [choiceCode, text] : choices(index)) {
            // An invalid value converts to 0, so validity is tested too, or it could match a
            // choice whose code is 0.
            if (choiceCode != code || !value.isValid())
                continue;
            offered = true;
            if (index.column() == IdFin) {
                consignee.ID_FIN = code;
            } else {
                // Code and text change together: the grid shows NAME_DOC and the list's check
                // reads it, while the editor works with ID_DOC.
                consignee.ID_DOC = code;
                consignee.NAME_DOC = text;
            }
        }
        // Nothing was written, so the method returns before announcing a change.
        if (!offered)
            return false;
        break;
    }
    default: return false;
    }
    // Reached only after a field was written; each refusal has already returned false.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ChosenCargoModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // These are the same four columns that setData accepts; a column made editable here needs a
    // case there as well.
    switch (index.column()) {
    case CargoValue:
    case Location:
    case IdFin:
    case NameDoc: return flags | Qt::ItemIsEditable;
    default: return flags;
    }
}

QVariant ChosenCargoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tooltip repeats the title, which helps when a narrow column cuts it off.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameFirm: return QStringLiteral("Наименование грузополучателя");
    case CargoValue: return QStringLiteral("Объем поставки");
    case EdIzm: return QStringLiteral("Единица измерения");
    case Location: return QStringLiteral("Место поставки");
    case IdFin: return QStringLiteral("Источник финансирования");
    case NameDoc: return QStringLiteral("Вид договора");
    case IdFirm: return QStringLiteral("ID_FIRM");
    case IdGood: return QStringLiteral("ID_GOOD");
    default: return {};
    }
}

QList<rowfilter::ColumnKey> ChosenCargoModel::filterKeys()
{
    using rowfilter::ValueType;
    // One key for each column, in the order of the Column enum; the two empty keys at the end hold
    // the places of IdFirm and IdGood. A new column needs its key at the matching position.
    return { { QStringLiteral("NAME_FIRM") }, { QStringLiteral("CARGO_VALUE"), ValueType::Number },
        { QStringLiteral("ed_izm") }, { QStringLiteral("LOCATION") }, { QStringLiteral("ID_FIN") },
        { QStringLiteral("NAME_DOC") }, {}, {} };
}
