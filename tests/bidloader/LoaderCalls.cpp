/*
 * Holds a table of sample calls to the bid-loading service, each pairing a lambda that makes the
 * call with the values it must give back. A lambda packs the result and the var parameters into a
 * map under the same keys as the expected map, so a test can run any entry and compare the two
 * without knowing the operation. The table is built on first use and then shared by loaderCalls()
 * and loaderCall().
 */
#include "LoaderCalls.h"

#include <stdexcept>

// The lists are positional: an empty string holds the place of a field without a value, so leaving
// one out would shift all that follow. Numbers travel as text, "12,5" with a decimal comma.
WriteLotArguments writeLotArguments()
{
    return { { "1", "Пшеница продовольственная 3 класса", "59", "1" },
        { "1", "50", "5", "1", "", "50", "30", "", "", "1", "", "", "" },
        { "190000001", "ОАО \"Хлебозавод\"", "Минск", "12,5", "1", "1234" }, QStringLiteral("TEST-KEY-77") };
}

namespace {

// Positional like the WriteLot lists; the two empty strings at the end are fields too and must
// stay.
QStringList quotaRequest()
{
    return { "1234", "0", "1", "1", "6", "6", "Пшеница продовольственная 3 класса", "101", "1001 99 000 0",
        "1001", "", "", "", "", "", "", "3 класс", "3", "тонна", "1", "BYN", "933", "предоплата", "19", "FCA",
        "18", "Самовывоз со склада продавца", "1", "Минск", "1", "", "" };
}

// A key has to be spelled alike in the lambda and in the expected map, including its case:
// "ErrorMes" in WriteLot, but "ErrMes" in getPriceQuota.
QList<LoaderCall> makeCalls()
{
    QList<LoaderCall> calls;
    calls.append({ QStringLiteral("GetNsiData"),
        [](Idorv_Loader& x) {
            int iRezult = 0;
            const QStringList list = x.GetNsiData(0, 0, QStringLiteral("70"), iRezult);
            return QVariantMap { { "return", list }, { "iRezult", iRezult } };
        },
        { { "return", QStringList { "Зерно и продукты его переработки", "1", "Масличные культуры", "2" } },
            { "iRezult", 0 } } });
    // The expected list is flat, each text followed by its number: "Живой скот", "3" is one pair,
    // so five pairs make ten strings.
    calls.append({ QStringLiteral("GetNsiData1"),
        [](Idorv_Loader& x) {
            int iRezult = 0;
            const QStringList list = x.GetNsiData1(0, 0, 1234, QStringLiteral("70"), iRezult);
            return QVariantMap { { "return", list }, { "iRezult", iRezult } };
        },
        { { "return",
              QStringList { "Зерно и продукты его переработки", "1", "Масличные культуры", "2", "Живой скот",
                  "3", "Покупка сельскохозяйственной продукции", "5", "Мясо и мясопродукты", "25" } },
            { "iRezult", 0 } } });
    calls.append({ QStringLiteral("GetNsiData2"),
        [](Idorv_Loader& x) {
            QString sRezult;
            // The ampersand and angle brackets in the goods name are special in XML, so this call
            // also checks that they are escaped in the request.
            const QStringList list = x.GetNsiData2(
                6, 58, 0, 0, QStringLiteral("4"), 4, { "1", "Пшеница & <рожь>", "59", "" }, sRezult);
            return QVariantMap { { "return", list }, { "sRezult", sRezult } };
        },
        { { "return",
              QStringList { "Собственные средства", "1", "Государственная закупка", "8", "Целевое", "17" } },
            { "sRezult", QString() } } });
    calls.append({ QStringLiteral("WriteLot"),
        [](Idorv_Loader& x) {
            const WriteLotArguments a = writeLotArguments();
            QString errorMes;
            QString strGZ;
            const bool accepted
                = x.WriteLot(6, 0, 4, 1, a.dataArr, a.uslPostArr, a.cargoArr, a.sessionKey, errorMes, strGZ);
            return QVariantMap { { "return", accepted }, { "ErrorMes", errorMes }, { "StrGZ", strGZ } };
        },
        { { "return", true }, { "ErrorMes", QString() },
            { "StrGZ", QStringLiteral("Лот зарегистрирован в торговой системе под номером 100501.") } } });
    calls.append({ QStringLiteral("GetViewBidCount"),
        [](Idorv_Loader& x) {
            int iCount = 0;
            QString vsRetStr;
            // The operation has no result of its own, so neither map has a "return" key.
            x.GetViewBidCount(QStringLiteral("1234;продажа;Все заявки;;;1234;"), iCount, vsRetStr);
            return QVariantMap { { "iCount", iCount }, { "vsRetStr", vsRetStr } };
        },
        { { "iCount", 3 }, { "vsRetStr", QString() } } });
    // Covers the answer with nothing found: a count of 0 together with a message, where
    // GetViewBidCount expects 3 and an empty text.
    calls.append({ QStringLiteral("GetViewBidCountN"),
        [](Idorv_Loader& x) {
            int iCount = 0;
            QString vsRetStr;
            x.GetViewBidCountN(QStringLiteral("1234;продажа;77;Мои заявки;;пшено;;1234;"),
                QStringLiteral("YES"), iCount, vsRetStr);
            return QVariantMap { { "iCount", iCount }, { "vsRetStr", vsRetStr } };
        },
        { { "iCount", 0 }, { "vsRetStr", QStringLiteral("Заявки не найдены") } } });
    calls.append({ QStringLiteral("getPriceQuota"),
        [](Idorv_Loader& x) {
            double vfIndicative = 0;
            double vfQuota = 0;
            int viIsBaseGood = 0;
            int viResult = 0;
            QString errMes;
            // The answer comes back only through the var parameters. The two prices are doubles,
            // and 412.5 shows that the fraction survives the reading.
            x.getPriceQuota(quotaRequest(), vfIndicative, vfQuota, viIsBaseGood, viResult, errMes);
            return QVariantMap { { "vfIndicative", vfIndicative }, { "vfQuota", vfQuota },
                { "viIsBaseGood", viIsBaseGood }, { "viResult", viResult }, { "ErrMes", errMes } };
        },
        { { "vfIndicative", 400.0 }, { "vfQuota", 412.5 }, { "viIsBaseGood", 1 }, { "viResult", 0 },
            { "ErrMes", QString() } } });
    return calls;
}

} // namespace

const QList<LoaderCall>& loaderCalls()
{
    // Built once, on the first call, and kept until the program ends, so references to its entries
    // stay valid.
    static const QList<LoaderCall> calls = makeCalls();
    return calls;
}

// Finds the entry by its exact name, with case: "getPriceQuota" starts with a small letter. An
// unknown name throws, so a misspelled one cannot pass for an empty call.
const LoaderCall& loaderCall(const QString& operation)
{
    for (const LoaderCall& call : loaderCalls()) {
        if (call.operation == operation)
            return call;
    }
    throw std::logic_error("no test call of " + operation.toStdString());
}
