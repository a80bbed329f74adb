// What the fake exchange decides from the bids it holds: a lot deletion, with its refusals, the
// search of goods over all sessions, and loading back a lot its views list.
#include "BidBook.h"
#include "GoodsSearchAnswers.h"
#include "LoaderService.h"
#include "LotDeletionAnswers.h"
#include "Scenario.h"
#include "StoredLotAnswers.h"

#include "bidloader/lotguard/LotDeletionGuard.h"

#include <QJsonDocument>
#include <QTest>

using namespace fakeexchange;

namespace {

HeldLot lot(int id, const QString& goods, int trader, const QString& direction, int subLots = 0)
{
    HeldLot held;
    held.row = { { "id_good", id }, { "NAME_GOOD", goods }, { "id_trader", trader } };
    for (int i = 1; i <= subLots; ++i)
        held.subLots.append({ { "id_good", id * 10 + i }, { "NAME_GOOD", goods } });
    held.direction = direction;
    held.trader = trader;
    return held;
}

// Trader 77 holds the key "KEY-77", trader 88 "KEY-88". Sessions 1234 and 1235 are current, 1180
// archived; the book still offers goods in 1180 and holds goods traded only in the archive.
Scenario scenario()
{
    const QByteArray json = R"({
      "sessionKeys": { "KEY-77": { "trader": 77 }, "KEY-88": { "trader": 88 } },
      "services": { "IAppServerSOAP": { "sessions_OP": [
        { "when": { "vFromOff": "YES" }, "return": [
          { "id_session": 1180, "name_session": "Архивная", "time_begin": "14.12.2026 10:00" } ] },
        { "return": [
          { "id_session": 1234, "name_session": "Зерно", "time_begin": "21.12.2026 10:00" },
          { "id_session": 1235, "name_session": "Покупка", "time_begin": "22.12.2026 11:00" } ] } ] } }
    })";
    Scenario s(QJsonDocument::fromJson(json).object());
    auto book = std::make_shared<BidBook>(QList<BidBook::Column> { { "NAME_GOOD", true } });
    book->addLot(false, 1234, lot(1, "Пшеница озимая", 77, "продажа", 2));
    book->addLot(false, 1234, lot(2, "Рожь", 88, "продажа"));
    book->addLot(false, 1235, lot(3, "ПШЕНИЦА яровая", 77, "покупка"));
    book->addLot(false, 1235, lot(4, "Пшеница озимая", 88, "продажа"));
    book->addLot(false, 1180, lot(5, "Люпин", 88, "продажа"));
    book->addLot(true, 1180, lot(6, "Лён", 77, "продажа"));
    s.setBidBook(book);
    return s;
}

// Viewed lots are stored as five fields: the goods (coded), the direction, the client (by
// registration number), a fixed unit and the base-good check of a lot with sub-lots.
void storeViewedLots(Scenario& exchange)
{
    const QByteArray json = R"({ "viewedLots": {
      "row": [
        { "field_number": 1, "field_data": null, "code_nsi": null, "from": "NAME_GOOD", "codeLookup": "goods" },
        { "field_number": 5, "field_data": null, "code_nsi": null, "from": "direction" },
        { "field_number": 7, "field_data": null, "code_nsi": null, "from": "NAME_CLIENT", "lookup": "clients" },
        { "field_number": 29, "field_data": "т", "code_nsi": "112" },
        { "field_number": 52, "field_data": null, "code_nsi": null, "from": "hasSubLots" } ],
      "tables": { "goods": { "Пшеница озимая": "1011" }, "clients": { "КФХ «Колос»": "502190456" } },
      "paymentTerms": { "deliveries": 1, "prepayment": 100 } } })";
    Scenario stored(QJsonDocument::fromJson(json).object());
    const auto book = exchange.bidBook();
    exchange = stored;
    exchange.setBidBook(book);
}

QVariantMap deletionRequest(int lot, int guardTrader, const QString& key)
{
    return { { "VNIDGOOD", QString::number(lot) }, { "VNIDGROUP", "0" }, { "VNIDSEL", "1" },
        { "VSIDU", MakeDelLotGuard(guardTrader, lot) }, { "VSSESSIONKEY", key }, { "VsRetStr", "" },
        { "VNRET", "0" } };
}

QStringList column(const QVariant& rows, const char* field)
{
    QStringList values;
    for (const QVariant& row : rows.toList())
        values.append(row.toMap().value(QLatin1String(field)).toString());
    return values;
}

} // namespace

class TestBookAnswers : public QObject {
    Q_OBJECT

private slots:
    // The guard is a plain integer text below 10^15 and changes with the lot and with the trader.
    void guardOfLotAndTrader()
    {
        const QString guard = MakeDelLotGuard(77, 910003);
        QCOMPARE(guard, MakeDelLotGuard(77, 910003));
        QVERIFY(guard.size() <= 15);
        bool isNumber = false;
        QVERIFY(guard.toLongLong(&isNumber) >= 0 && isNumber);
        QVERIFY(guard != MakeDelLotGuard(88, 910003));
        QVERIFY(guard != MakeDelLotGuard(77, 910004));
        QVERIFY(MakeDelLotGuard(-1, 2147483647).toLongLong() < 1'000'000'000'000'000LL);
    }

    // The program and the fake exchange share the rule: literal values pin it, so a change to the
    // rule cannot move both together unnoticed.
    void guardPinnedValues_data()
    {
        QTest::addColumn<int>("trader");
        QTest::addColumn<int>("lot");
        QTest::addColumn<QString>("guard");
        QTest::newRow("trader 77, lot 910003") << 77 << 910003 << QStringLiteral("173029228301758");
        QTest::newRow("trader 88, lot 910003") << 88 << 910003 << QStringLiteral("274336208860949");
        QTest::newRow("trader 77, lot 910004") << 77 << 910004 << QStringLiteral("183909760486098");
        QTest::newRow("zeros") << 0 << 0 << QStringLiteral("146951018325479");
        QTest::newRow("negative trader, largest lot")
            << -1 << 2147483647 << QStringLiteral("925017791461428");
    }
    void guardPinnedValues()
    {
        QFETCH(int, trader);
        QFETCH(int, lot);
        QFETCH(QString, guard);
        QCOMPARE(MakeDelLotGuard(trader, lot), guard);
    }

    void deletion_data()
    {
        QTest::addColumn<int>("lot");
        QTest::addColumn<int>("guardTrader");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("ret");
        QTest::addColumn<QString>("reason");

        QTest::newRow("own lot") << 2 << 88 << "KEY-88" << 0 << "";
        QTest::newRow("own lot with sub-lots") << 1 << 77 << "KEY-77" << 0 << "";
        QTest::newRow("key never issued") << 2 << 88 << "KEY-99" << -1 << unknownSessionKeyText();
        QTest::newRow("no session key") << 2 << 88 << "" << -1 << unknownSessionKeyText();
        QTest::newRow("lot not held") << 9 << 88 << "KEY-88" << -1 << unknownLotText(9);
        QTest::newRow("a sub-lot is no lot") << 11 << 77 << "KEY-77" << -1 << unknownLotText(11);
        QTest::newRow("guard of another trader") << 2 << 77 << "KEY-88" << -1 << wrongGuardText();
        QTest::newRow("another trader's lot with its guard")
            << 2 << 88 << "KEY-77" << -1 << otherTradersLotText();
    }

    // The lot leaves the book only when every check holds; a refusal changes nothing.
    void deletion()
    {
        QFETCH(int, lot);
        QFETCH(int, guardTrader);
        QFETCH(QString, key);
        QFETCH(int, ret);
        QFETCH(QString, reason);
        Scenario exchange = scenario();

        const auto answer = answerLotDeletion(deletionRequest(lot, guardTrader, key), exchange);

        QVERIFY(answer);
        QCOMPARE(answer->out.value("VNRET").toInt(), ret);
        QCOMPARE(answer->out.value("VsRetStr").toString(), reason);
        const bool held = exchange.bidBook()->lotHolding(lot) != nullptr;
        QCOMPARE(held, ret < 0 && lot != 9);
        if (ret == 0 && lot == 1)
            QVERIFY(!exchange.bidBook()->row(11) && !exchange.bidBook()->row(12));
    }

    // A deletion removes the lot from the views' pages and leaves the lots after it in place.
    void deletedLotLeavesThePages()
    {
        Scenario exchange = scenario();
        const auto query = exchange.bidBook()->parse("1234;продажа;Все заявки;;;1234;");
        QVERIFY(query);
        QCOMPARE(exchange.bidBook()->count(*query, false), 2);

        QVERIFY(answerLotDeletion(deletionRequest(1, 77, "KEY-77"), exchange));

        QCOMPARE(exchange.bidBook()->count(*query, false), 1);
        QCOMPARE(exchange.bidBook()->page(*query, false, 1, 40).size(), 1);
        QVERIFY(exchange.bidBook()->lot(2));
    }

    // A scripted fault still fails the request, for tests of a channel that fails.
    void scriptedFaultAnswers()
    {
        Scenario exchange = scenario();
        exchange.prependReply("IAppServerSOAP", "odpDelLot",
            QJsonObject {
                { "fault", QJsonObject { { "kind", "http" }, { "status", 503 } } }, { "once", true } });
        const auto answer = answerLotDeletion(deletionRequest(2, 88, "KEY-88"), exchange);
        QVERIFY(answer);
        QCOMPARE(answer->fault.kind, Fault::Kind::HttpStatus);
        QVERIFY(exchange.bidBook()->lot(2));
    }

    // A viewed lot comes back as a row per view row (the lot's, then its sub-lots'), each as the
    // pattern's fields: a view field put in (a sub-lot's own, else its lot's), looked up where the
    // pattern says (Null when the table lacks it), the fixed ones as they are.
    void viewedLotIsStoredAsItsRows()
    {
        Scenario exchange = scenario();
        storeViewedLots(exchange);
        auto book = std::make_shared<BidBook>(*exchange.bidBook());
        HeldLot held = lot(7, "Пшеница озимая", 88, "продажа", 1);
        held.row.insert("NAME_CLIENT", "КФХ «Колос»");
        held.subLots[0].insert("NAME_GOOD", "Рожь");
        held.subLots[0].insert("NAME_CLIENT", "Кто-то ещё");
        book->addLot(false, 1234, held);
        exchange.setBidBook(book);

        const auto answer = answerViewedLot("odpGetDBEditLot", { { "VSIDGOOD", "7" } }, exchange);
        QVERIFY(answer);
        const QVariantList rows = answer->result.toList();
        QCOMPARE(rows.size(), 10);
        QCOMPARE(column(rows, "field_number"),
            (QStringList { "1", "5", "7", "29", "52", "1", "5", "7", "29", "52" }));
        QCOMPARE(column(rows, "field_data"),
            (QStringList {
                "Пшеница озимая", "продажа", "502190456", "т", "1", "Рожь", "продажа", "", "т", "" }));
        QCOMPARE(
            column(rows, "code_nsi"), (QStringList { "1011", "", "", "112", "", "", "", "", "112", "" }));
        QVERIFY(rows.at(7).toMap().value("field_data").isNull());
        QVERIFY(rows.at(9).toMap().value("field_data").isNull());
        QVERIFY(rows.at(5).toMap().value("code_nsi").isNull());
        QCOMPARE(answer->out.value("vsRetStr").toString(), QString());

        const auto terms = answerViewedLot("get_usl_opl_db_OP", { { "viIdGood", 7 } }, exchange);
        QVERIFY(terms);
        QCOMPARE(column(terms->result, "prepayment"), QStringList { "100" });
    }

    // A lot the exchange does not hold (a sub-lot's own number is not a lot's), or any lot when the
    // scenario does not say how viewed lots are stored: not found, no payment terms. Other providers
    // are left to other answers.
    void lotNotHeldIsNotFound_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("idGood");
        QTest::newRow("unknown lot") << true << 99;
        QTest::newRow("a sub-lot's number") << true << 11;
        QTest::newRow("no pattern") << false << 1;
    }

    void lotNotHeldIsNotFound()
    {
        QFETCH(bool, stored);
        QFETCH(int, idGood);
        Scenario exchange = scenario();
        if (stored)
            storeViewedLots(exchange);
        const auto answer
            = answerViewedLot("odpGetDBEditLot", { { "VSIDGOOD", QString::number(idGood) } }, exchange);
        QVERIFY(answer);
        QVERIFY(answer->result.toList().isEmpty());
        QCOMPARE(answer->out.value("vsRetStr").toString(), QStringLiteral("Лот не найден"));
        const auto terms = answerViewedLot("get_usl_opl_db_OP", { { "viIdGood", idGood } }, exchange);
        QVERIFY(terms);
        QVERIFY(terms->result.toList().isEmpty());
        QVERIFY(!answerViewedLot("opGetFirmsCargoData", { { "p_id_Good", idGood } }, exchange));
    }

    void goodsSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("goods");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<QStringList>("directions");

        QTest::newRow("any case, several sessions and directions")
            << "пшеница" << QStringList { "ПШЕНИЦА яровая", "Пшеница озимая" }
            << QStringList { "1235", "1234", "1235" } << QStringList { "1", "2", "2" };
        QTest::newRow("blanks are part of the text")
            << "а о" << QStringList { "Пшеница озимая" } << QStringList { "1234", "1235" }
            << QStringList { "2", "2" };
        QTest::newRow("no goods") << "Просо" << QStringList {} << QStringList {} << QStringList {};
        QTest::newRow("goods of the archive only, without sessions")
            << "лён" << QStringList { "Лён" } << QStringList {} << QStringList {};
        QTest::newRow("goods of a closed session")
            << "Люпин" << QStringList { "Люпин" } << QStringList { "1180" } << QStringList { "2" };
    }

    // Goods by a part of their name without regard to case; the sessions that offer them now, one
    // row per session and direction, joined to their goods by the goods code.
    void goodsSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, goods);
        QFETCH(QStringList, sessions);
        QFETCH(QStringList, directions);
        Scenario exchange = scenario();
        const QVariantMap params { { "vsNameGood", text } };

        const auto found = answerGoodsSearch("name_good_OP", params, exchange);
        const auto offered = answerGoodsSearch("get_sessions_OP", params, exchange);

        QVERIFY(found && offered);
        QCOMPARE(column(found->result, "name_good"), goods);
        QCOMPARE(column(offered->result, "id_session"), sessions);
        QCOMPARE(column(offered->result, "id_naprav"), directions);
        const QStringList codes = column(found->result, "stat_good");
        for (const QString& code : column(offered->result, "stat_good"))
            QVERIFY(codes.contains(code));
        QCOMPARE(column(found->result, "row_num").size(), goods.size());
    }

    // A session row carries the session's name and day from the exchange's lists, a closed one too.
    void sessionRowsNameTheirSessions()
    {
        Scenario exchange = scenario();
        const auto offered = answerGoodsSearch("get_sessions_OP", { { "vsNameGood", "Рож" } }, exchange);
        QCOMPARE(column(offered->result, "name_session"), QStringList { "Зерно" });
        QCOMPARE(column(offered->result, "date_reg"), QStringList { "21.12.2026" });
        const auto closed = answerGoodsSearch("get_sessions_OP", { { "vsNameGood", "Люпин" } }, exchange);
        QCOMPARE(column(closed->result, "name_session"), QStringList { "Архивная" });
    }
};

QTEST_MAIN(TestBookAnswers)
#include "tst_bookanswers.moc"
