/*
 * Turns view requests into replies computed from the scenario's bid book. The count and the page
 * take the same path: fetch the book, parse the view-parameter string, then ask the book for a
 * number or for rows. Lot details start from one row found by identifier, which the provider name
 * then shapes into fields, a participant or a classifier name. Without a book, or for a lot or
 * provider not covered, the result is empty and the caller can look elsewhere, whereas an
 * unreadable parameter string gives a fault reply.
 */
#include "ViewAnswers.h"

#include "BidBook.h"

namespace fakeexchange {
namespace {

// Scans the keys without regard to case, because QVariantMap's own lookup is exact. An absent name
// gives an invalid QVariant, which callers read on as an empty string or 0. Of two keys differing
// only in case, the first in key order wins.
QVariant param(const QVariantMap& params, const QString& name)
{
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}

Reply unreadableParams(const QString& params)
{
    Reply reply;
    reply.fault.kind = Fault::Kind::SoapFault;
    reply.fault.faultString = QStringLiteral("Неверная строка параметров просмотра: %1").arg(params);
    return reply;
}

// Just the exact text "YES" selects the archive; "yes", an empty value or a missing parameter
// means the current bids.
bool fromArchive(const QVariantMap& params, const QString& name)
{
    return param(params, name).toString() == QLatin1String("YES");
}

} // namespace

QString noBidsText()
{
    return QStringLiteral("Заявки не найдены");
}

std::optional<Reply> answerViewCount(const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    const QString text = param(params, QStringLiteral("sParams")).toString();
    const auto query = book->parse(text);
    if (!query)
        return unreadableParams(text);
    const int count = book->count(*query, fromArchive(params, QStringLiteral("sFromOff")));
    Reply reply;
    reply.out.insert(QStringLiteral("iCount"), count);
    // The text accompanies a zero count alone: with 3 bids found, vsRetStr goes out empty.
    reply.out.insert(QStringLiteral("vsRetStr"), count == 0 ? noBidsText() : QString());
    return reply;
}

std::optional<Reply> answerViewPage(const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    const QString text = param(params, QStringLiteral("VSPARAMS")).toString();
    const auto query = book->parse(text);
    if (!query)
        return unreadableParams(text);
    Reply reply;
    // A missing or non-numeric bound turns into 0 here. The bounds are passed on unchecked, so
    // what a range means is decided by the book's page().
    reply.result = book->page(*query, fromArchive(params, QStringLiteral("vsFromOff")),
        param(params, QStringLiteral("VNFIRST")).toInt(), param(params, QStringLiteral("VNLAST")).toInt());
    reply.out.insert(QStringLiteral("VsRetStr"), QString());
    return reply;
}

namespace {

// A double is written with up to 15 significant digits and a decimal comma, so 1250.5 becomes
// "1250,5"; 15 digits also hide binary rounding noise. Integers and strings keep their plain text.
QString commaText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    return value.toString();
}

QVariantMap detail(const char* name, const QString& caption, const QString& data)
{
    return { { QStringLiteral("name"), QLatin1String(name) }, { QStringLiteral("name_header"), caption },
        { QStringLiteral("field_data"), data } };
}

// The name, quantity, start price, analog mark and client come from the row; the other fields are
// fixed or empty. A value the row lacks becomes empty text, and the field itself stays in the
// list.
QVariantList lotFields(const QVariantMap& row)
{
    const QVariant analog = param(row, QStringLiteral("IS_TRADE_ANALOGUES"));
    return { detail("NAME_GOOD", QStringLiteral("Наименование товара"),
                 param(row, QStringLiteral("NAME_GOOD")).toString()),
        detail("BASE_GOOD", QStringLiteral("Базовый товар"), QStringLiteral("0")),
        detail("ID_OKRB", QStringLiteral("Код ОКРБ"), QStringLiteral("01.11")),
        detail("LOT_VALUE", QStringLiteral("Количество"), commaText(param(row, QStringLiteral("LOT_VALUE")))),
        detail("START_PRICE", QStringLiteral("Начальная цена"),
            commaText(param(row, QStringLiteral("START_PRICE")))),
        detail("ACT", QStringLiteral("Ставка НДС"), QStringLiteral("20%")),
        detail("SUM_NDS", QStringLiteral("Сумма НДС"), QString()),
        detail("PRICE_WITHOUT_NDS", QStringLiteral("Стоимость без НДС"), QString()),
        detail("PRICE_WITH_NDS", QStringLiteral("Стоимость с НДС"), QString()),
        detail("IS_TRADE_ANALOGUES", QStringLiteral("Торги аналогами"), analog.toString()),
        detail(
            "NAME_CLIENT", QStringLiteral("Клиент"), param(row, QStringLiteral("NAME_CLIENT")).toString()) };
}

// The trader number picks the firm: 77 gives the broker, and another number, or none (read as 0),
// gives the second firm. An empty client name falls back to that second firm's name together with
// its registration number, so that both client fields describe the same party.
QVariantList participant(const QVariantMap& row)
{
    const bool broker = param(row, QStringLiteral("id_trader")).toInt() == 77;
    const QString client = param(row, QStringLiteral("NAME_CLIENT")).toString();
    QVariantMap firm { { QStringLiteral("FIRM_NAME"),
                           broker ? QStringLiteral("ЗАО «Брокерский дом»")
                                  : QStringLiteral("ОАО «Агрокомбинат»") },
        { QStringLiteral("FIRM_REG_NUMBER"),
            broker ? QStringLiteral("190000002") : QStringLiteral("190000005") },
        { QStringLiteral("CLIENT_NAME"), client.isEmpty() ? QStringLiteral("ОАО «Агрокомбинат»") : client },
        { QStringLiteral("CLIENT_REG_NUMBER"),
            client.isEmpty() ? QStringLiteral("190000005") : QStringLiteral("501190123") },
        { QStringLiteral("BRANCH_NAME"), QString() }, { QStringLiteral("BRANCH_REG_NUMBER"), QString() } };
    return { firm };
}

} // namespace

std::optional<Reply> answerLotDetails(const QString& provider, const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    // The classifier request names its lot parameter differently from the other two, so the name
    // has to be chosen before the lookup.
    const QString idName = provider.compare(QStringLiteral("opGetNameOkrb"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("viIdGood")
        : QStringLiteral("VNIDGOOD");
    // The lookup comes before the choice of answer, so a lot the book lacks gives no reply
    // whichever provider asks. A missing identifier is looked up as 0.
    const auto row = book->row(param(params, idName).toInt());
    if (!row)
        return std::nullopt;
    Reply reply;
    if (provider.compare(QStringLiteral("opGetVgDataTemplate"), Qt::CaseInsensitive) == 0) {
        reply.result = lotFields(*row);
        reply.out.insert(QStringLiteral("VsRetStr"), QString());
    } else if (provider.compare(QStringLiteral("odpGetVgFirmData"), Qt::CaseInsensitive) == 0) {
        reply.result = participant(*row);
        reply.out.insert(QStringLiteral("VsRetStr"), QString());
    } else if (provider.compare(QStringLiteral("opGetNameOkrb"), Qt::CaseInsensitive) == 0) {
        reply.result = QVariantList { QVariantMap {
            { QStringLiteral("name_okrb"), QStringLiteral("01.11 - Пшеница") } } };
    } else {
        return std::nullopt;
    }
    return reply;
}

} // namespace fakeexchange
