// Rules of the bid views that do not need a window: the view-parameter string, page arithmetic,
// the lot information rows with their tax amounts, the columns that follow the view kind and the
// session, and the archive source of an edited lot.
#include "bidloader/views/LotInfoRows.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/ViewColumns.h"
#include "bidloader/views/ViewPaging.h"
#include "bidloader/views/ViewParams.h"
#include "platform/FormatSettings.h"

#include <QTest>

using LotFields = QList<LotInfoField>;

// Calls the rules directly, with no window, server or worker in between, so a failing row points
// at the rule itself. Each slot ending in _data fills a table of named rows, and Qt Test then runs
// the slot of the same name once per row. There QFETCH reads the inputs by column name, and QTEST
// compares a result with the column it names. The expected texts are written out rather than
// computed, so they pin the exact output, down to empty fields, the decimal comma and the no-break
// space between thousands.
class TestViewRules : public QObject {
    Q_OBJECT

private slots:
    // Runs before every row, so reading and formatting numbers does not depend on what an earlier
    // row left behind.
    void init() { platform::FormatSettings::installDefaults(); }

    void viewParams_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("analogShown");
        QTest::addColumn<QString>("expected");
        // An own kind puts the 77 passed to head() before the kind. Each cell then adds itself and
        // a semicolon, empty or not, so these three cells give ";пшено;;", and the closing 1234
        // comes last.
        QTest::newRow("own bids") << "Мои заявки" << QStringList { "", "пшено", "" } << false
                                  << "1234;продажа;77;Мои заявки;;пшено;;1234;";
        // A general kind leaves out the 77 and has an empty fourth field instead, so the first
        // cell is the fifth field in both layouts.
        QTest::newRow("all bids") << "Все заявки" << QStringList { "", "пшено", "" } << false
                                  << "1234;продажа;Все заявки;;;пшено;;1234;";
        QTest::newRow("own kind with blanks is trimmed")
            << " Мои заявки " << QStringList { "" } << false << "1234;продажа;77;Мои заявки;;1234;";
        // A semicolon inside a cell becomes a space. Left as it is, this text would add two fields
        // and shift the ones after it.
        QTest::newRow("separator in a cell") << "Все заявки" << QStringList { "a;77;Мои заявки", "" } << false
                                             << "1234;продажа;Все заявки;;a 77 Мои заявки;;1234;";
        QTest::newRow("analog column") << "Заявки участника торгов" << QStringList { "x" } << true
                                       << "1234;продажа;77;Заявки участника торгов;x;_analog: ;1234;";
    }

    void viewParams()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, cells);
        QFETCH(bool, analogShown);
        QFETCH(QString, expected);
        // An absent optional adds no field at all, while a present but empty text still adds
        // "_analog: ;" after the last cell.
        const std::optional<QString> analog = analogShown ? std::optional<QString>(QString()) : std::nullopt;
        QCOMPARE(viewparams::head(1234, QStringLiteral("продажа"), kind, 77)
                + viewparams::filters(cells, analog, QStringLiteral("1234")),
            expected);
    }

    void pageBounds_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("range");
        // The first page is the exception: its bounds start at 0 though the label says 1. Later
        // pages start one past the previous end, as page 2 of 40 does with (2 - 1) * 40 + 1 = 41.
        QTest::newRow("page 1 starts at 0") << 1 << 40 << 0 << 40 << "1-40";
        QTest::newRow("page 2") << 2 << 40 << 41 << 80 << "41-80";
        QTest::newRow("page 3 past the bids") << 3 << 40 << 81 << 120 << "81-120";
        QTest::newRow("page 2 of 60") << 2 << 60 << 61 << 120 << "61-120";
    }

    void pageBounds()
    {
        QFETCH(int, page);
        QFETCH(int, size);
        const viewpaging::PageBounds bounds = viewpaging::pageBounds(page, size);
        QTEST(bounds.first, "first");
        QTEST(bounds.last, "last");
        QTEST(viewpaging::rangeText(bounds), "range");
    }

    void scrollRange_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("newPosition");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("changed");
        QTest::newRow("95 of 40: three pages") << 95 << 40 << 1 << 1 << 3 << true;
        // Forty bids fill exactly one page: position 2 goes back to 1, while the maximum becomes
        // 2, not 1.
        QTest::newRow("40 of 40: back to 1 of 2") << 40 << 40 << 2 << 1 << 2 << true;
        QTest::newRow("on the last page the maximum stays") << 95 << 40 << 3 << 3 << 2 << false;
        QTest::newRow("81 of 40") << 81 << 40 << 1 << 1 << 3 << true;
    }

    void scrollRange()
    {
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(int, position);
        const viewpaging::ScrollRange range = viewpaging::scrollRange(count, size, position);
        QTEST(range.position, "newPosition");
        QTEST(range.maximumChanged, "changed");
        // Without a change there is no new maximum to compare, so the 2 in the "last page" row is
        // only a filler.
        if (range.maximumChanged)
            QTEST(range.maximum, "maximum");
    }

    void lotInfoTax_data()
    {
        QTest::addColumn<QVariant>("volume");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QVariant>("precision");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("withoutTax");
        QTest::addColumn<QString>("withTax");
        // 10 * 12,345 = 123,45 without tax; 20 % of that is 24,69, and the two add up to 148,14.
        QTest::newRow("20 percent") << QVariant("10") << QVariant("12,345") << "20%" << QVariant(2) << "24,69"
                                    << "123,45"
                                    << "148,14";
        // Without the percent sign the text does not count as a rate: the tax shows a dash and
        // both sums stay at 123,45.
        QTest::newRow("rate without percent sign")
            << QVariant("10") << QVariant("12,345") << "20" << QVariant(2) << "-"
            << "123,45"
            << "123,45";
        QTest::newRow("precision Null counts as 2")
            << QVariant("10") << QVariant("12,345") << " 20 %" << QVariant() << "24,69"
            << "123,45"
            << "148,14";
        // 3 * 1000 = 3000 is expected with U+00A0 between the thousands, so an ordinary space in
        // the output fails the row.
        QTest::newRow("precision 0, thousands grouped")
            << QVariant("3") << QVariant("1000") << "20%" << QVariant(0) << "600"
            << QStringLiteral("3\u00A0000") << QStringLiteral("3\u00A0600");
        QTest::newRow("no start price") << QVariant("10") << QVariant() << "20%" << QVariant(2) << "-"
                                        << "-"
                                        << "-";
    }

    void lotInfoTax()
    {
        QFETCH(QVariant, volume);
        QFETCH(QVariant, price);
        QFETCH(QString, act);
        QFETCH(QVariant, precision);
        LotFields fields = { { "LOT_VALUE", "Количество", volume }, { "ACT", "Ставка НДС", act },
            { "SUM_NDS", "Сумма НДС", {} }, { "PRICE_WITHOUT_NDS", "Без НДС", {} },
            { "PRICE_WITH_NDS", "С НДС", {} } };
        // An invalid QVariant makes a lot without any START_PRICE field, which is not the same
        // case as a field holding Null.
        if (price.isValid())
            fields.insert(1, { "START_PRICE", "Цена", price });
        LotInfoRules rules;
        rules.precision = precision;
        QHash<QString, QString> shown;
        // Rows are looked up by caption, so the captions in this test must differ: a repeated one
        // would overwrite the earlier value. A missing row gives an empty text, which fails
        // against an expected dash.
        for (const LotInfoRow& row : lotInfoRows(fields, rules))
            shown.insert(row.caption, row.value);
        QTEST(shown.value("Сумма НДС"), "tax");
        QTEST(shown.value("Без НДС"), "withoutTax");
        QTEST(shown.value("С НДС"), "withTax");
        // The rate is shown as it was given: " 20 %" works as 20 percent for the tax but keeps its
        // blanks in the row.
        QCOMPARE(shown.value("Ставка НДС"), act);
    }

    void lotInfoRowsShown_data()
    {
        QTest::addColumn<bool>("analog");
        QTest::addColumn<bool>("buyers");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("plain") << false << false << QStringList { "Товар" };
        QTest::newRow("analog lot of a type-4 session")
            << true << false << QStringList { "Товар", "Аналоги" };
        QTest::newRow("address deals, current view")
            << false << true << QStringList { "Товар", "Покупатель", "Клиент", "Филиал" };
    }

    void lotInfoRowsShown()
    {
        QFETCH(bool, analog);
        QFETCH(bool, buyers);
        // BASE_GOOD is in the input but in none of the expected lists, so its row must stay hidden
        // in all three cases. The rows that are shown keep the order of the fields.
        const LotFields fields = { { "NAME_GOOD", "Товар", "Рожь" }, { "BASE_GOOD", "Базовый", "1" },
            { "IS_TRADE_ANALOGUES", "Аналоги", "1" }, { "FIRM_BUYER", "Покупатель", "А" },
            { "CLIENT_BUYER", "Клиент", "Б" }, { "FIRM_BRANCH_BUYER", "Филиал", "В" } };
        LotInfoRules rules;
        rules.showAnalog = analog;
        rules.showBuyers = buyers;
        QStringList captions;
        for (const LotInfoRow& row : lotInfoRows(fields, rules))
            captions.append(row.caption);
        QTEST(captions, "captions");
    }

    void unreadableNumberFails()
    {
        const LotFields fields = { { "LOT_VALUE", "Количество", "10.5" }, { "START_PRICE", "Цена", "2" },
            { "ACT", "Ставка", "20%" }, { "SUM_NDS", "Сумма", {} } };
        // "10.5" has a point where the defaults expect a comma. Unlike a missing price, which
        // gives dashes, a number that cannot be read must throw.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lotInfoRows(fields, {}));
    }

    void participantRows_data()
    {
        QTest::addColumn<QString>("clientReg");
        QTest::addColumn<QString>("clientName");
        QTest::newRow("client of the participant") << "501190123"
                                                   << "ООО «Нива-Агро»";
        // This number equals the participant's own in the call below, so there is no separate
        // client and the client's name is expected blank.
        QTest::newRow("the participant itself") << "190000005"
                                                << "";
    }

    void participantRows()
    {
        QFETCH(QString, clientReg);
        // The :: is needed: inside the class the plain name means this slot, which hides the
        // function under test.
        const QList<LotInfoRow> rows = ::participantRows(
            { "ОАО «Агрокомбинат»", "190000005", "ООО «Нива-Агро»", clientReg, "Филиал", "77" });
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0).caption, QStringLiteral("Участник торгов"));
        QTEST(rows.at(2).value, "clientName");
        QCOMPARE(rows.at(3).value.isEmpty(), rows.at(2).value.isEmpty());
        QCOMPARE(rows.at(5).value, QStringLiteral("77"));
    }

    void reasonRejectShown_data()
    {
        QTest::addColumn<bool>("inTemplate");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("rejected bids") << true << "Мои заявки, отклоненные отделом" << true;
        QTest::newRow("own bids") << true << "Мои заявки" << false;
        QTest::newRow("hidden by the template") << false << "Мои заявки, отклоненные отделом" << false;
    }

    void reasonRejectShown()
    {
        QFETCH(bool, inTemplate);
        QFETCH(QString, kind);
        QTEST(viewcolumns::reasonRejectShown(inTemplate, kind), "shown");
    }

    void analogShown_data()
    {
        QTest::addColumn<QVariant>("analog");
        QTest::addColumn<QVariant>("sessionType");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("shown");
        QTest::newRow("purchase, type 4") << QVariant(1) << QVariant(4) << "покупка" << true;
        QTest::newRow("sale") << QVariant(1) << QVariant(4) << "продажа" << false;
        QTest::newRow("other session type") << QVariant(1) << QVariant(1) << "покупка" << false;
        QTest::newRow("analog 0") << QVariant(0) << QVariant(4) << "покупка" << false;
        QTest::newRow("analog Null") << QVariant() << QVariant(4) << "покупка" << false;
        // -1 counts as set just like 1, and an empty direction does not hide the column; of the
        // directions tried, only the sale does.
        QTest::newRow("direction not chosen") << QVariant(-1) << QVariant(4) << "" << true;
    }

    void analogShown()
    {
        QFETCH(QVariant, analog);
        QFETCH(QVariant, sessionType);
        QFETCH(QString, direction);
        QTEST(viewcolumns::analogShown(analog, sessionType, direction), "shown");
    }

    void analogToFromOff_data()
    {
        QTest::addColumn<QString>("analog");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("source");
        QTest::newRow("analog lot, type 4") << "1" << QVariant(4) << "GOODS_ORIGINAL";
        QTest::newRow("negative analog, type 4") << "-1" << QVariant(4) << "GOODS_ORIGINAL";
        QTest::newRow("analog lot, other type") << "1" << QVariant(2) << "OFF";
        QTest::newRow("no session chosen") << "1" << QVariant() << "OFF";
        QTest::newRow("not an analog lot") << "0" << QVariant(4) << "OFF";
        QTest::newRow("empty") << "" << QVariant(4) << "OFF";
        // Text that is no number falls back to OFF without an exception, unlike the lot amounts,
        // where unreadable text throws.
        QTest::newRow("not a number") << "x" << QVariant(4) << "OFF";
    }

    void analogToFromOff()
    {
        QFETCH(QString, analog);
        QFETCH(QVariant, type);
        QTEST(TUniArchView::AnalogToFromOff(analog, type), "source");
    }
};

QTEST_MAIN(TestViewRules)
#include "tst_viewrules.moc"
