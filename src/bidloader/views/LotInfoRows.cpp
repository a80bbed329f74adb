/*
 * Turns raw field values into caption and text rows for the two detail lists. lotInfoRows makes a
 * single pass, keeping volume, price and rate as they go by and working out the tax when it meets
 * SUM_NDS; the two price rows reuse that result. The field order therefore matters: inputs first,
 * then SUM_NDS, then the prices. participantRows works by position instead.
 */
#include "bidloader/views/LotInfoRows.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "platform/FormatSettings.h"

#include <optional>
#include <stdexcept>

namespace {

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

QString text(const QVariant& value)
{
    return platform::FormatSettings::global().valueToText(value);
}

// The name serves only the exception text, telling which field could not be read.
double number(const QVariant& value, const QString& name)
{
    const auto read = platform::FormatSettings::global().valueToFloat(value);
    if (!read)
        throw std::invalid_argument(
            QStringLiteral("\"%1\" is not a number: %2").arg(name, text(value)).toStdString());
    return double(*read);
}

QString amountText(double amount, const QVariant& precision)
{
    return FormatAmount(platform::FormatSettings::global().floatToText(amount), precision);
}

bool is(const QString& name, const char* code)
{
    return name.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

} // namespace

QVariant StripPercent(const QVariant& act)
{
    // "20%" and "20 %" both give "20"; a text without the sign gives Null, which later makes the
    // tax row "-".
    if (isNull(act))
        return {};
    QString rate = text(act);
    if (!rate.contains(QLatin1Char('%')))
        return {};
    return rate.remove(QLatin1Char('%')).trimmed();
}

QList<LotInfoRow> lotInfoRows(const QList<LotInfoField>& fields, const LotInfoRules& rules)
{
    const QVariant precision = isNull(rules.precision) ? QVariant(2) : rules.precision;
    // Read before the loop, so an unreadable precision throws even when there are no fields.
    const qint8 digits = qint8(number(precision, QStringLiteral("PRECISION")));
    QVariant volume;
    QVariant price;
    QVariant rate;
    std::optional<double> withoutTax;
    double taxSum = 0;

    QList<LotInfoRow> rows;
    for (const LotInfoField& field : fields) {
        const QString& n = field.name;
        if (is(n, "BASE_GOOD"))
            continue;
        if (is(n, "IS_TRADE_ANALOGUES") && !rules.showAnalog)
            continue;
        if ((is(n, "FIRM_BUYER") || is(n, "CLIENT_BUYER") || is(n, "FIRM_BRANCH_BUYER")) && !rules.showBuyers)
            continue;
        LotInfoRow row { field.caption, text(field.data) };
        if (is(n, "LOT_VALUE")) {
            // The raw value is kept for the calculation, since the row's text is reformatted for
            // display.
            volume = field.data;
            row.value = ColumnDisplayText(row.value, QStringLiteral("LOT_VALUE"));
        } else if (is(n, "START_PRICE")) {
            price = field.data;
            row.value = FormatAmount(row.value, precision);
        } else if (is(n, "ACT")) {
            rate = StripPercent(field.data);
        } else if (is(n, "SUM_NDS")) {
            // With volume 10, price 2.50, rate "20" and two digits, withoutTax is 25.00 and taxSum
            // 5.00, so PRICE_WITH_NDS shows the amount 30.00. The net amount is rounded before the
            // tax is taken from it.
            if (!isNull(volume) && !isNull(price))
                withoutTax = RoundToDigits(digits,
                    number(volume, QStringLiteral("LOT_VALUE"))
                        * number(price, QStringLiteral("START_PRICE")));
            if (withoutTax && !isNull(rate)) {
                taxSum = RoundToDigits(digits, *withoutTax * number(rate, QStringLiteral("ACT")) / 100);
                row.value = amountText(taxSum, precision);
            } else {
                row.value = QStringLiteral("-");
            }
        } else if (is(n, "PRICE_WITHOUT_NDS")) {
            row.value = withoutTax ? amountText(*withoutTax, precision) : QStringLiteral("-");
        } else if (is(n, "PRICE_WITH_NDS")) {
            // Without a rate taxSum is still 0, so this row equals the price without tax; it shows
            // "-" only when withoutTax was not worked out.
            row.value = withoutTax ? amountText(taxSum + *withoutTax, precision) : QStringLiteral("-");
        }
        rows.append(row);
    }
    return rows;
}

QList<LotInfoRow> participantRows(const QList<QVariant>& fields)
{
    static const QStringList captions = { QStringLiteral("Участник торгов"),
        QStringLiteral("Рег.№ участника торгов"), QStringLiteral("Наименование клиента"),
        QStringLiteral("Рег.№ клиента"), QStringLiteral("Структурное подразделение"),
        QStringLiteral("Рег.№ структурного подразделения") };
    QList<LotInfoRow> rows;
    // value(i) yields an invalid QVariant past the end, so an empty or short list still gives six
    // captioned rows and the indexes below stay valid.
    for (qsizetype i = 0; i < captions.size(); ++i)
        rows.append({ captions.at(i), text(fields.value(i)) });
    // The texts are compared, so two equal blank numbers also clear the client's name.
    if (rows.at(3).value == rows.at(1).value) {
        rows[2].value.clear();
        rows[3].value.clear();
    }
    return rows;
}
