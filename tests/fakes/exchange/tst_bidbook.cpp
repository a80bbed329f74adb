// The fake exchange's bids: how it reads a view-parameter string, counts and pages.
#include "BidBook.h"

#include <QTest>

using fakeexchange::BidBook;
using fakeexchange::HeldLot;

namespace {

// Visible columns num_lot, NAME_GOOD, REASON_REJECTION and IS_TRADE_ANALOGUES; id_good hidden.
QList<BidBook::Column> columns()
{
    return { { "num_lot", true }, { "NAME_GOOD", true }, { "REASON_REJECTION", true },
        { "IS_TRADE_ANALOGUES", true }, { "id_good", false } };
}

// Sub-lot identifiers are the lot's times ten plus a running number: lot 1 with two sub-lots gets
// 11 and 12. They stay distinct from the lots as long as the lots use single digits.
HeldLot lot(int id, const QString& goods, int trader, bool rejected = false, int subLots = 0)
{
    HeldLot held;
    held.row = { { "id_good", id }, { "NAME_GOOD", goods }, { "num_lot", id }, { "id_trader", trader } };
    for (int i = 1; i <= subLots; ++i)
        held.subLots.append(
            { { "id_good", id * 10 + i }, { "NAME_GOOD", goods + " сорт " + QString::number(i) } });
    held.direction = QStringLiteral("продажа");
    held.trader = trader;
    held.rejected = rejected;
    return held;
}

// Trader 77 holds lots 1, 3 and 5, trader 88 holds 2 and 4; lot 3 is rejected and lot 5 archived.
// The expected counts and rows below rest on this set, so a lot added here changes several of
// them.
BidBook book()
{
    BidBook b(columns());
    b.addLot(false, 1234, lot(1, "Пшеница", 77, false, 2));
    b.addLot(false, 1234, lot(2, "Рожь", 88));
    b.addLot(false, 1234, lot(3, "Рожь озимая", 77, true));
    b.addLot(false, 1234, lot(4, "Ячмень", 88));
    b.addLot(true, 1180, lot(5, "Овес", 77));
    return b;
}

// Reduces a page to its identifiers, so one comparison covers content and order. It relies on
// pages carrying id_good although that column is hidden; a row without it would show as 0.
QList<int> ids(const QVariantList& rows)
{
    QList<int> list;
    for (const QVariant& row : rows)
        list.append(row.toMap().value("id_good").toInt());
    return list;
}

} // namespace

// Each _data slot fills the table for the slot it is named after, which runs once per row. A new
// book is built each time, so rows cannot affect one another.
class TestBidBook : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("readable");
        QTest::newRow("all bids") << "1234;продажа;Все заявки;;;;1234;" << true;
        QTest::newRow("all bids with the analog field")
            << "1234;продажа;Все заявки;;;;_analog: ;1234;" << true;
        QTest::newRow("own bids") << "1234;продажа;77;Мои заявки;;;1234;" << true;
        // The rejected kind needs four separators between its name and the closing session, where
        // plain own bids have three; the next row drops one and must be refused.
        QTest::newRow("rejected bids send the reason field")
            << "1234;продажа;77;Мои заявки, отклоненные отделом;;;;1234;" << true;
        QTest::newRow("rejected bids without the reason field")
            << "1234;продажа;77;Мои заявки, отклоненные отделом;;;1234;" << false;
        QTest::newRow("an extra field") << "1234;продажа;Все заявки;;;;x;1234;" << false;
        // The separators match those of the accepted "all bids" row, so it is the kind without a
        // trader number that makes this unreadable.
        QTest::newRow("own kind without a trader") << "1234;продажа;Мои заявки;;;;1234;" << false;
        QTest::newRow("no trailing separator") << "1234;продажа;Все заявки;;;;1234" << false;
        QTest::newRow("session not a number") << "x;продажа;Все заявки;;;;1234;" << false;
    }

    void parse()
    {
        QFETCH(QString, params);
        QTEST(book().parse(params).has_value(), "readable");
    }

    void countsAndPages_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("rows");
        // The count is in lots, the page in rows. Positions start at 1, the last is included, and
        // a first of 0 works like 1: the range 0 to 2 gives lots 1 and 2, with sub-lots 11 and 12
        // using up no position.
        QTest::newRow("page 1 from 0, sub-lots follow their lot")
            << "1234;продажа;Все заявки;;;;1234;" << false << 4 << 0 << 2 << QList<int> { 1, 11, 12, 2 };
        QTest::newRow("page 2") << "1234;продажа;Все заявки;;;;1234;" << false << 4 << 3 << 4
                                << QList<int> { 3, 4 };
        QTest::newRow("past the end")
            << "1234;продажа;Все заявки;;;;1234;" << false << 4 << 5 << 8 << QList<int> {};
        QTest::newRow("filter without regard to case")
            << "1234;продажа;Все заявки;;;рожь;1234;" << false << 2 << 0 << 40 << QList<int> { 2, 3 };
        // The text occurs in sub-lot 12 alone, yet the whole lot comes back, sub-lot 11 included,
        // and counts once.
        QTest::newRow("filter matching a sub-lot")
            << "1234;продажа;Все заявки;;;сорт 2;1234;" << false << 1 << 0 << 40 << QList<int> { 1, 11, 12 };
        QTest::newRow("own bids") << "1234;продажа;77;Мои заявки;;;1234;" << false << 2 << 0 << 40
                                  << QList<int> { 1, 11, 12, 3 };
        // Of trader 77's current lots 1 and 3, this kind keeps lot 3; the row above shows that
        // plain own bids include the rejected one.
        QTest::newRow("own rejected bids") << "1234;продажа;77;Мои заявки, отклоненные отделом;;;;1234;"
                                           << false << 1 << 0 << 40 << QList<int> { 3 };
        QTest::newRow("other direction")
            << "1234;покупка;Все заявки;;;;1234;" << false << 0 << 0 << 40 << QList<int> {};
        // The leading field selects the session, 1180, while the closing one stays 1234. The next
        // row sends the same string without the archive flag and finds nothing, as lot 5 is held
        // in the archive alone.
        QTest::newRow("archive") << "1180;продажа;Все заявки;;;;1234;" << true << 1 << 0 << 40
                                 << QList<int> { 5 };
        QTest::newRow("archive session asked as current")
            << "1180;продажа;Все заявки;;;;1234;" << false << 0 << 0 << 40 << QList<int> {};
    }

    void countsAndPages()
    {
        QFETCH(QString, params);
        QFETCH(bool, archive);
        QFETCH(int, first);
        QFETCH(int, last);
        const BidBook b = book();
        const auto query = b.parse(params);
        // Leaves the test when parsing failed, so the lines below never dereference an empty
        // query.
        QVERIFY(query);
        QTEST(b.count(*query, archive), "count");
        QTEST(ids(b.page(*query, archive, first, last)), "rows");
    }

    // The lookup by identifier needs no session or archive flag: it reaches sub-lot 12 and
    // archived lot 5, and gives nothing for 99.
    void rowsByIdentifier()
    {
        const BidBook b = book();
        QCOMPARE(b.row(12)->value("NAME_GOOD").toString(), QStringLiteral("Пшеница сорт 2"));
        QCOMPARE(b.row(5)->value("NAME_GOOD").toString(), QStringLiteral("Овес"));
        QVERIFY(!b.row(99));
    }
};

QTEST_MAIN(TestBidBook)
#include "tst_bidbook.moc"
