/*
 * Derives the prices of a bid row and assembles its minimum-price request, without writing to the
 * row itself. computePrices() works in stages and returns what it has when an input is missing:
 * first the step, then the totals, then the VAT. fillQuotaRequest() puts 6 fixed elements before
 * 26 cell texts, and its checks and QuotaFieldCaption() rely on those positions.
 */
#include "bidloader/entryform/UniPriceRules.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "platform/FormatSettings.h"

namespace {

// Both kinds of space are removed from a text before it is read, so "1 234,5" is parsed as
// "1234,5". A text of spaces alone is empty, not zero.
std::optional<double> number(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    const platform::FormatSettings& format = platform::FormatSettings::global();
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        text.remove(QChar(0x00A0));
        text.remove(QLatin1Char(' '));
        if (text.isEmpty())
            return std::nullopt;
        return format.textToFloat(text);
    }
    return format.valueToFloat(value);
}

bool isFilled(const QVariant& value)
{
    return value.isValid() && !platform::FormatSettings::global().valueToText(value).isEmpty();
}

// Rows of the request: the name column and its code column, from element 6 on.
const char16_t* const kQuotaColumns[] = { u"NAME_GOOD", u"STAT_CODE_1", u"CODE_TNVED", u"STAT_CODE_2",
    u"WOOD", u"STAT_CODE_3", u"MARKA", u"STAT_CODE_4", u"SIZE_GOOD", u"STAT_CODE_8", u"SORT", u"STAT_CODE_7",
    u"NAME_ED_IZM", u"STAT_CODE_12", u"VAL_NAME_ENG", u"STAT_CODE_13", u"USL_OPL", u"STAT_CODE_19",
    u"DELIVERY_CONDITION", u"STAT_CODE_18", u"ADD_DELIVERY_COND", u"STAT_CODE_40", u"PLACE_DESTINATION",
    u"STAT_CODE_25", u"THICKNESS", u"THICKNESS" };

const QString kCannot = QStringLiteral("Запрос минимально допустимой цены не может быть выполнен! ");

} // namespace

PriceOutputs computePrices(const PriceInputs& in)
{
    PriceOutputs out;
    const auto precisionNumber = number(in.precision);
    const int p = precisionNumber ? int(*precisionNumber) : 2;
    const auto start = number(in.startPrice);
    if (!start)
        return out;
    const auto percent = number(in.stepPercent);
    // The step needs only the start price and the percentage, so it is returned even when the
    // volume or currency is missing. In a session of type 12 it stays unset, which tells the
    // caller to leave the step alone.
    if (percent && !in.sessionType12)
        out.priceStep = PercentStep(*start, *percent, p);
    const auto volume = number(in.lotValue);
    if (!volume || !isFilled(in.currency))
        return out;
    const platform::FormatSettings& format = platform::FormatSettings::global();
    // The total is rounded before VAT is taken from it, so the three values agree with each other.
    // A volume of 3 at 100.5 with 20 percent gives 301.5, VAT 60.3 and 361.8 with VAT.
    const double total = RoundToDigits(qint8(p), *volume * *start);
    out.totals = true;
    out.withoutNds = format.floatToText(total);
    const auto rate = number(in.vatRate);
    // A missing rate is not a rate of 0: here the VAT becomes Null, while a rate of 0 goes on and
    // gives a VAT of 0. The value with VAT equals the total in both cases.
    if (!rate) {
        out.sumNds = QVariant();
        out.withNds = format.floatToText(total);
        return out;
    }
    const double vat = RoundToDigits(qint8(p), total * *rate / 100.0);
    out.sumNds = vat;
    out.withNds = format.floatToText(vat + total);
    return out;
}

QString QuotaFieldCaption(int index)
{
    static const QStringList captions { QStringLiteral("Наименование товара"), QStringLiteral("Код ТНВЭД"),
        QStringLiteral("Уточнение наименования 1"), QStringLiteral("Уточнение наименования 2"),
        QStringLiteral("Характеристика товара"), QStringLiteral("Сорт"), QStringLiteral("Единица измерения"),
        QStringLiteral("Валюта платежа"), QStringLiteral("Условия оплаты"),
        QStringLiteral("Условия поставки (базовое условие)"), QStringLiteral("Уточнение условий поставки"),
        QStringLiteral("Место назначения"), QStringLiteral("Идентификатор родительской заявки") };
    if (index < 6 || index > 31)
        return {};
    // Two neighbouring elements, a name and its code, share a caption: 8 and 9 both give (8 - 6) /
    // 2 = 1, "Код ТНВЭД". The last pair, 30 and 31, gives 12, the end of the list.
    return captions.at((index - 6) / 2);
}

QuotaRequest fillQuotaRequest(
    const QString& sessionNumber, int bidType, const std::function<QString(const QString& column)>& cellText)
{
    QuotaRequest request;
    request.strings = { sessionNumber, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"),
        QString::number(bidType), QString::number(bidType) };
    // The columns land on elements 6 to 31 in the order of the array; moving one shifts the
    // captions and the fixed positions tested below.
    for (const char16_t* column : kQuotaColumns)
        request.strings.append(cellText(QString::fromUtf16(column)));
    for (int k = 0; k < request.strings.size(); ++k) {
        if (!request.strings.at(k).isEmpty())
            continue;
        const QString caption = QStringLiteral("\"%1\"").arg(QuotaFieldCaption(k));
        request.warning = request.strings.at(26).isEmpty()
            ? kCannot + QStringLiteral("Не заполнено   поле ") + caption + QLatin1Char('.')
            : kCannot + QStringLiteral("Поле ") + caption
                + QStringLiteral(" заполнено данными, отсутствующими в справочнике.");
        return request;
    }
    // Element 29 is STAT_CODE_25, the code that follows PLACE_DESTINATION; a comma in it means
    // several codes. This is reached only when no element is empty.
    if (request.strings.at(29).contains(QLatin1Char(',')))
        request.warning = kCannot
            + QStringLiteral("В данных поля \"Место назначения\" недопустимы множественные значения.");
    return request;
}
