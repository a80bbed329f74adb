// What the fake exchange makes of a lot sent to it while it holds bids: the checks it refuses a lot
// by, each naming its reason, and the lot it keeps when it accepts one.
#include "BidBook.h"
#include "LoaderService.h"
#include "LotWriteAnswers.h"
#include "Scenario.h"

#include <QJsonDocument>
#include <QTest>

using namespace fakeexchange;

namespace {

// Three columns (goods name, direction, session; ids 11 to 13) for bid type 5; trader 77 holds
// "KEY-77"; 1234 and 1240 are open, 1180 closed.
Scenario scenario()
{
    const QByteArray json = R"({
      "sessionKeys": { "KEY-77": { "trader": 77 } },
      "providers": { "odpViewN": { "fields": [ { "name": "NAME_GOOD", "type": "string" } ] } },
      "services": { "IAppServerSOAP": {
        "odpUniTemplate": [ { "when": { "id_bid_type": 5 }, "return": [
          { "name": "NAME_GOOD", "id": 11 }, { "name": "ID_NAPRAV", "id": 12 }, { "name": "id_session", "id": 13 } ] } ],
        "sessions_OP": [
          { "when": { "vFromOff": "YES" }, "return": [ { "id_session": 1180 } ] },
          { "return": [ { "id_session": 1234 } ] } ],
        "get_multy_sessions_OP": [ { "return": [ { "id_session": 1234 }, { "id_session": 1240 } ] } ] } }
    })";
    Scenario s(QJsonDocument::fromJson(json).object());
    s.setBidBook(std::make_shared<BidBook>(QList<BidBook::Column> { { "NAME_GOOD", true } }));
    return s;
}

// A lot of one row and one position to session 1234 with one consignee.
QVariantMap lotRequest()
{
    const QStringList data { "11", "Пшеница", "12", "продажа", "13", "1234", "11", "Пшеница фуражная", "12",
        "продажа", "13", "1234" };
    return { { "iBidType", "5" }, { "iIdTypeMarket", "0" }, { "iGoodSize", "12" }, { "iGoodsNumber", "2" },
        { "DataArr", data }, { "usl_post_arr", QStringList(13, QStringLiteral("1")) },
        { "cargo_arr", QStringList { "601", "12,5", "Минск", "17", "1", "1234" } },
        { "sSessionKey", "KEY-77" }, { "ErrorMes", "" }, { "StrGZ", "" } };
}

Reply send(Scenario& s, const QVariantMap& request)
{
    const std::optional<Reply> reply
        = loaderService().operation(QStringLiteral("WriteLot"))->precheck(request, s);
    if (!reply)
        qFatal("the exchange did not answer the lot");
    return *reply;
}

void setSession(QVariantMap& request, const QString& session)
{
    QStringList data = request.value("DataArr").toStringList();
    data[5] = data[11] = session;
    request["DataArr"] = data;
    QStringList cargo = request.value("cargo_arr").toStringList();
    cargo[5] = session;
    request["cargo_arr"] = cargo;
}

} // namespace

class TestLotWrite : public QObject {
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("reason");
        QVariantMap r = lotRequest();
        QStringList data = r.value("DataArr").toStringList();
        data.removeLast();
        data.removeLast();
        r["DataArr"] = data;
        QTest::newRow("short array") << r << true << lotSizeText();
        r = lotRequest();
        r["iGoodSize"] = "10";
        QTest::newRow("size not the array's") << r << true << lotSizeText();
        r = lotRequest();
        r["iGoodsNumber"] = "3";
        QTest::newRow("more rows than sent") << r << true << lotSizeText();
        r = lotRequest();
        data = r.value("DataArr").toStringList();
        data.swapItemsAt(6, 8);
        data.swapItemsAt(7, 9);
        r["DataArr"] = data;
        QTest::newRow("wrong order") << r << true << fieldOrderText(1, 0);
        r = lotRequest();
        r["usl_post_arr"] = QStringList(12, QStringLiteral("1"));
        QTest::newRow("payment terms short") << r << true << paymentTermsText();
        r = lotRequest();
        r["cargo_arr"] = QStringList { "601", "12,5", "Минск", "17", "1" };
        QTest::newRow("consignees not in sixes") << r << true << consigneeArrayText();
        r = lotRequest();
        r["cargo_arr"] = QStringList { "601", "12,5", "Минск", "17", "1", "1240" };
        QTest::newRow("consignees of another session") << r << true << consigneeArrayText();
        r = lotRequest();
        setSession(r, "1180");
        QTest::newRow("closed session") << r << true << closedSessionText(1180);
        r = lotRequest();
        setSession(r, "4321");
        QTest::newRow("unknown session") << r << true << unknownSessionText(4321);
        r = lotRequest();
        r["iBidType"] = "6";
        QTest::newRow("no template") << r << true << noTemplateText();
        r = lotRequest();
        r["sSessionKey"] = "FORGED";
        QTest::newRow("wrong key") << r << false << unknownSessionKeyText();
    }

    // A refused lot names its reason and leaves the book as it was.
    void refusals()
    {
        QFETCH(QVariantMap, request);
        QFETCH(bool, result);
        QFETCH(QString, reason);
        Scenario s = scenario();
        const Reply reply = send(s, request);
        QCOMPARE(reply.result.toBool(), result);
        QCOMPARE(reply.out.value("ErrorMes").toString(), reason);
        int held = 0;
        s.bidBook()->forEachLot(false, [&](int, const HeldLot&) { ++held; });
        QCOMPARE(held, 0);
    }

    // An accepted lot joins the book under its session, with its positions, direction, trader and
    // consignees; a batch session that is open takes lots too.
    void acceptedLotJoinsTheBook()
    {
        Scenario s = scenario();
        const Reply first = send(s, lotRequest());
        QVariantMap toBatchSession = lotRequest();
        setSession(toBatchSession, "1240");
        send(s, toBatchSession);
        QCOMPARE(first.result.toBool(), true);
        QCOMPARE(first.out.value("ErrorMes").toString(), QString());
        const HeldLot* lot = s.bidBook()->lot(950001);
        QVERIFY(lot);
        QCOMPARE(first.out.value("StrGZ").toString(), lotRegisteredText(950001));
        QCOMPARE(lot->row.value("NAME_GOOD").toString(), QStringLiteral("Пшеница"));
        QCOMPARE(lot->direction, QStringLiteral("продажа"));
        QCOMPARE(lot->trader, 77);
        QCOMPARE(lot->subLots.size(), 1);
        QCOMPARE(lot->consignees.size(), 1);
        // Sent with a decimal comma, kept as the number the consignee rows declare.
        QCOMPARE(lot->consignees.first().value("CARGO_VALUE"), QVariant(12.5));
        QList<int> sessions;
        s.bidBook()->forEachLot(false, [&](int session, const HeldLot&) { sessions.append(session); });
        std::sort(sessions.begin(), sessions.end());
        QCOMPARE(sessions, QList<int>({ 1234, 1240 }));
    }
};

QTEST_MAIN(TestLotWrite)
#include "tst_lotwrite.moc"
