/*
 * Turns table rows into flat lists of field id and value strings for sending, and a stored lot's
 * answer back into rows of cells. Both outgoing paths end in appendRowPairs, which takes each text
 * from wireText. Incoming fields should pass storedLotDefect before rowsOf, because rowsOf
 * silently drops incomplete rows and out-of-range numbers and throws on a currency value it cannot
 * read. Apart from the columns fixed at construction, no state is kept between calls.
 */
#include "bidloader/entryform/LotWireForm.h"

#include "platform/Error.h"
#include "platform/FormatSettings.h"

#include <QDate>
#include <QDateTime>

LotWireForm::LotWireForm(QList<UniColumnSpec> columns)
    : m_columns(std::move(columns))
{
    // Every row of every lot sent carries these texts: made once, shared by each list that holds them.
    m_fieldIds.reserve(m_columns.size());
    // Entry i belongs to m_columns[i]: appendRowPairs reads both lists at the same position, so
    // neither may be reordered alone.
    for (const UniColumnSpec& column : std::as_const(m_columns))
        m_fieldIds.append(QString::number(column.record.ColumnIndx));
}

QString LotWireForm::wireText(EditorKind kind, const UniCell& cell)
{
    if (cell.isMissing())
        return {};
    const QVariant& value = cell.value();
    QString text;
    // A date column may also hold plain text; that goes out through text(), since toDate() on text
    // that is no date would send an empty string.
    const bool dateValue = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
    if (kind == EditorKind::Date && dateValue)
        text = value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    else
        text = cell.text();
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QStringList LotWireForm::rowPairs(const std::function<UniCell(int column)>& cellAt) const
{
    QStringList pairs;
    pairs.reserve(columnCount() * 2);
    appendRowPairs(pairs, cellAt);
    return pairs;
}

QStringList LotWireForm::rowPairs(const Row& row) const
{
    // Going through lotPairs fills a row shorter than the columns with empty values, so the result
    // still has 2 × C strings.
    return lotPairs({ row });
}

QStringList LotWireForm::lotPairs(const QList<Row>& rows) const
{
    static const UniCell missing;
    QStringList pairs;
    pairs.reserve(rows.size() * columnCount() * 2);
    for (const Row& row : rows)
        appendRowPairs(pairs,
            [&row](int column) -> const UniCell& { return column < row.size() ? row.at(column) : missing; });
    return pairs;
}

int LotWireForm::storedFieldsPerRow() const
{
    // 46 columns give (46 - 6) / 2 = 20 fields, and 47 also give 20. Below 8 columns the result is
    // 0, which storedLotDefect refuses and rowsOf answers with no rows.
    return std::max(0, (columnCount() - 6) / 2);
}

QString LotWireForm::storedLotDefect(const QList<StoredLotField>& fields) const
{
    const int perRow = storedFieldsPerRow();
    if (fields.isEmpty())
        return QStringLiteral("the answer has no rows");
    if (perRow == 0 || fields.size() % perRow != 0)
        return QStringLiteral("%1 fields are no whole number of rows of %2").arg(fields.size()).arg(perRow);
    for (const StoredLotField& field : fields) {
        if (field.fieldNumber < 1 || field.fieldNumber > columnCount())
            return QStringLiteral("field number %1 is outside the %2 columns")
                .arg(field.fieldNumber)
                .arg(columnCount());
    }
    // A trial conversion whose rows are discarded: it finds currency values that storedValue
    // cannot parse.
    try {
        rowsOf(fields);
    } catch (const platform::Error& error) {
        return platform::messageOf(error);
    }
    return {};
}

UniCell LotWireForm::storedValue(const UniColumnSpec& column, const StoredLotField& field) const
{
    if (!column.isCurrency() || !field.data.isValid())
        return UniCell::of(field.data);
    const QString text = field.data.toString().trimmed();
    if (text.isEmpty())
        return UniCell::null();
    const std::optional<double> number = platform::FormatSettings::global().textToFloat(
        QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (!number)
        throw platform::Error(QStringLiteral("Поле %1 лота не число: «%2»").arg(field.fieldNumber).arg(text));
    return UniCell::of(*number);
}

QList<LotWireForm::Row> LotWireForm::rowsOf(const QList<StoredLotField>& fields) const
{
    const int perRow = storedFieldsPerRow();
    const int rowCount = perRow > 0 ? int(fields.size()) / perRow : 0;
    QList<Row> rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        Row row(columnCount());
        for (int f = r * perRow; f < (r + 1) * perRow; ++f) {
            const StoredLotField& field = fields.at(f);
            // Field 5 puts its value in column 4 and its code in column 5. Field 6 puts its value
            // in column 5 too, so of the two the one handled later stays.
            const int valueColumn = field.fieldNumber - 1;
            if (valueColumn >= 0 && valueColumn < columnCount())
                row[valueColumn] = storedValue(m_columns.at(valueColumn), field);
            if (field.fieldNumber >= 0 && field.fieldNumber < columnCount())
                row[field.fieldNumber] = UniCell::of(field.codeNsi);
        }
        rows.append(row);
    }
    return rows;
}
