#include "bidloader/entryform/CollapsedLotCells.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "platform/FormatSettings.h"

namespace {

// The mark for the batch send stays the lot's own, shown as it is: a collapsed lot may be marked.
bool isMarkColumn(const UniColumnSpec& column)
{
    return column.name.compare(QLatin1String("CHECK"), Qt::CaseInsensitive) == 0;
}

// A cell as a number: what is not a number counts as 0.
double numberOf(const UniCell& cell)
{
    return platform::FormatSettings::global().valueToFloat(cell.value()).value_or(0.0);
}

UniCell numberCell(double value)
{
    return UniCell::of(platform::FormatSettings::global().floatToText(value));
}

// The 1-based number of the weight column of a weighted collapse rule ("n*"); 0 for a plain sum.
int weightColumnNumber(const QString& rule)
{
    const qsizetype star = rule.indexOf(QLatin1Char('*'));
    if (star < 0)
        return 0;
    bool ok = false;
    const int number = rule.left(star).trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

QHash<int, UniCell> collapsedLotCells(const QList<UniColumnSpec>& columns, int positionCount,
    const std::function<UniCell(int row, int column)>& cellAt, const QString& goodsGroupName)
{
    QHash<int, UniCell> shown;
    if (positionCount <= 0)
        return shown;
    const int columnCount = int(columns.size());
    for (const UniColumnSpec& column : columns) {
        const QString& rule = column.record.CountWhenCollapsing;
        const int i = column.index;
        const UniCell own = cellAt(0, i);
        if (rule.isEmpty() || own.isEmpty())
            continue;
        double total = 0;
        if (rule.contains(QLatin1Char('*'))) {
            // The weight is each row's own value of the weight column, the lot's included, whether
            // or not that column is aggregated itself. A rule naming no column of the template
            // weighs nothing.
            const int weight = weightColumnNumber(rule) - 1;
            if (weight < 0 || weight >= columnCount)
                continue;
            for (int row = 0; row <= positionCount; ++row)
                total += numberOf(cellAt(row, i)) * numberOf(cellAt(row, weight));
            const int digits = column.record.GetPrecision == QLatin1String("2") ? 2 : 0;
            total = RoundToDigits(qint8(digits), total);
        } else {
            for (int row = 0; row <= positionCount; ++row)
                total += numberOf(cellAt(row, i));
        }
        shown.insert(i, numberCell(total));
        if (i + 1 < columnCount)
            shown.insert(i + 1, own);
    }
    for (const UniColumnSpec& column : columns) {
        if (isMarkColumn(column))
            continue;
        if (column.record.DoNotCopy == 1)
            shown.insert(column.index, UniCell::null());
        else if (column.record.DoNotCopy == 3)
            shown.insert(column.index, UniCell::of(goodsGroupName));
    }
    return shown;
}
