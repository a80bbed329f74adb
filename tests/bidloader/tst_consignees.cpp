// The consignee store and the rules of a lot's consignee list: the check before a list is kept,
// the consignees made of available ones with the window's defaults, the consignee array a lot is
// sent with, and the copy of a stored lot's consignees from the exchange.
#include "support/TestMain.h"

#include "DataModExchange.h"

#include "bidloader/consignees/CargoRules.h"
#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/session/SessionState.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/Settings.h"
#include "soap/SoapError.h"

#include <memory>

namespace {

// Serves both as the name check() puts into its record and as the name copyOfAStoredLot() expects
// for firm 601, so it has to match the exchange's test data letter by letter.
const QString kBakery = QStringLiteral("ОАО «Хлебозавод №1»");

// Fills only the fields the tests vary and leaves the rest, such as ID_GOOD and ed_izm, at the
// record's defaults. The name is derived from the firm: 602 gives "Фирма 602", which the tests can
// then look for in a message. std::nullopt stands for an empty cell.
CargoRecord consignee(int firm, std::optional<double> volume, const QString& location,
    std::optional<int> finance, std::optional<int> contract, const QString& contractName = {})
{
    CargoRecord record;
    record.ID_FIRM = firm;
    record.NAME_FIRM = QStringLiteral("Фирма %1").arg(firm);
    record.CARGO_VALUE = volume;
    record.LOCATION = location;
    record.ID_FIN = finance;
    record.ID_DOC = contract;
    record.NAME_DOC = contractName;
    return record;
}

// Lets an int column of a data table express an empty cell: a negative number becomes nullopt,
// while 0 stays a real value.
std::optional<int> optionalOf(int value)
{
    return value < 0 ? std::nullopt : std::optional<int>(value);
}

} // namespace

// One exchange serves the whole class, while the data module is built anew for each test. Only the
// two copy tests and the failed copy reach for them; the others work on plain records and a local
// store.
class TestConsignees : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_fake { QStringLiteral("datamodule-test.json") };
    // Declared after m_fake, so it would also be destroyed before the exchange it talks to.
    std::unique_ptr<Tdata_Mod> m_dataMod;
    SessionState m_session;

private slots:
    // Runs once, before the first init(), because init() needs an exchange that is already
    // listening.
    void initTestCase()
    {
        m_fake.start();
        m_session.id_firm = 2;
        m_session.id_trader = 77;
    }

    // A new module for each test keeps the dead address set in failedCopyLeavesTheLotAsItWas()
    // from reaching another test.
    void init() { m_dataMod = freshDataModuleAt(m_fake); }

    void cleanup() { m_dataMod.reset(); }

    void check_data()
    {
        // A QVariant rather than a double, because an invalid one can stand for an empty cell and
        // so stays distinct from 0.0.
        QTest::addColumn<QVariant>("volume");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("finance"); // -1: empty
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("problem"); // empty: the list passes

        const QString place = QStringLiteral("г. Минск, ул. Полевая, 5");
        const QString agency = QStringLiteral("Договор поручения");
        QTest::newRow("filled") << QVariant(2.0) << place << 1 << agency << QString();
        // Volumes are judged in whole units, halves to even.
        QTest::newRow("under half a unit")
            << QVariant(0.4) << place << 1 << agency << QStringLiteral("Не заполнен объем");
        // 0.5 lies halfway between 0 and 1 and goes to the even 0, so it counts as not filled.
        QTest::newRow("half a unit rounds to 0")
            << QVariant(0.5) << place << 1 << agency << QStringLiteral("Не заполнен объем");
        // 1.5 lies halfway between 1 and 2 and goes to the even 2, so the same fraction passes
        // here.
        QTest::newRow("one and a half rounds to 2") << QVariant(1.5) << place << 1 << agency << QString();
        QTest::newRow("no volume") << QVariant() << place << 1 << agency
                                   << QStringLiteral("Не заполнен объем");
        QTest::newRow("volume 0") << QVariant(0.0) << place << 1 << agency
                                  << QStringLiteral("Не заполнен объем");
        // The sign is judged after rounding: -0.4 becomes 0 and is reported as missing, not as
        // incorrect.
        QTest::newRow("negative fraction rounding to 0")
            << QVariant(-0.4) << place << 1 << agency << QStringLiteral("Не заполнен объем");
        QTest::newRow("negative") << QVariant(-3.0) << place << 1 << agency
                                  << QStringLiteral("Некорректно заполнен объем");
        QTest::newRow("no place") << QVariant(2.0) << QString() << 1 << agency
                                  << QStringLiteral("Не заполнен адрес");
        QTest::newRow("no finance") << QVariant(2.0) << place << -1 << agency
                                    << QStringLiteral("Не заполнен Источник финансирования");
        // The contract is judged by its name. check() passes no contract ID in any row, and
        // "filled" still passes.
        QTest::newRow("no contract") << QVariant(2.0) << place << 1 << QString()
                                     << QStringLiteral("Не заполнен Вид документа");
        // The last failing check names the problem.
        QTest::newRow("no place and no contract")
            << QVariant(2.0) << QString() << 1 << QString() << QStringLiteral("Не заполнен Вид документа");
        // Finance is checked after the volume, so its message replaces the one about the volume.
        QTest::newRow("no volume and no finance")
            << QVariant() << place << -1 << agency << QStringLiteral("Не заполнен Источник финансирования");
        // With all four cells empty the contract kind is named, which makes it the last check of
        // all.
        QTest::newRow("nothing") << QVariant() << QString() << -1 << QString()
                                 << QStringLiteral("Не заполнен Вид документа");
    }

    void check()
    {
        QFETCH(QVariant, volume);
        QFETCH(QString, location);
        QFETCH(int, finance);
        QFETCH(QString, contract);
        QFETCH(QString, problem);
        CargoRecord record
            = consignee(601, volume.isValid() ? std::optional<double>(volume.toDouble()) : std::nullopt,
                location, optionalOf(finance), std::nullopt, contract);
        record.NAME_FIRM = kBakery;
        // The table holds only the first half of the message; the firm's name is appended here. A
        // row without a problem expects an empty string with no suffix.
        const QString expected
            = problem.isEmpty() ? QString() : problem + QStringLiteral(" для грузополучателя - ") + kBakery;
        QCOMPARE(CheckSelectedCargo({ record }), expected);
    }

    // Within one consignee the last failing check wins, but across the list the first failing
    // consignee does: 602 lacks a place and 603 a volume, and only 602 is reported.
    void checkStopsAtTheFirstConsigneeWithAProblem()
    {
        const QString place = QStringLiteral("Гродно");
        const QList<CargoRecord> list { consignee(601, 5, place, 1, 21, QStringLiteral("Договор поручения")),
            consignee(602, 5, QString(), 1, 21, QStringLiteral("Договор поручения")),
            consignee(603, std::nullopt, place, 1, 21, QStringLiteral("Договор поручения")) };
        QCOMPARE(
            CheckSelectedCargo(list), QStringLiteral("Не заполнен адрес для грузополучателя - Фирма 602"));
        // An empty list has nothing to fail on, so it passes.
        QCOMPARE(CheckSelectedCargo({}), QString());
    }

    // Each consignee becomes six strings in a fixed order: firm, volume, place, finance source,
    // contract, session. Three consignees therefore give 18 elements.
    void consigneeArrayOfALotWithSeveral()
    {
        ConsigneeStore store;
        store.replaceLot(7,
            { consignee(601, 12.5, QStringLiteral("г. Минск, ул. Полевая, 5"), 1, 21),
                consignee(602, 1234567.125, QStringLiteral("Гродно"), std::nullopt, 14),
                consignee(603, 3, QString(), 8, std::nullopt) });
        // A second lot in the same store shows that the array takes only the consignees of the lot
        // asked for.
        store.replaceLot(8, { consignee(604, 1, QStringLiteral("Брест"), 1, 21) });

        // The session is the one the bid goes to; the volume has the program's decimal comma and
        // no grouping; empty cells are empty strings.
        const QStringList expected { "601", "12,5", "г. Минск, ул. Полевая, 5", "1", "21", "1240", //
            "602", "1234567,125", "Гродно", "", "14", "1240", //
            "603", "3", "", "8", "", "1240" };
        const QStringList array = store.CreateCargoWStrArray(7, 1240);
        // Checked before the loop, because at() must not be called with an index beyond the array.
        // A failed QCOMPARE leaves the test at once.
        QCOMPARE(array.size(), 18);
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(array.at(i) == expected.at(i),
                qPrintable(
                    QStringLiteral("element %1: %2 instead of %3").arg(i).arg(array.at(i), expected.at(i))));

        // A whole volume is written without a decimal part: 1 gives "1".
        QCOMPARE(
            store.CreateCargoWStrArray(8, 1234), QStringList({ "604", "1", "Брест", "1", "21", "1234" }));
        // A lot without consignees has an empty array.
        QVERIFY(store.CreateCargoWStrArray(9, 1234).isEmpty());
    }

    void replacingALotKeepsTheOthers()
    {
        ConsigneeStore store;
        store.replaceLot(7, { consignee(601, 1, QStringLiteral("А"), 1, 21) });
        store.replaceLot(8, { consignee(602, 2, QStringLiteral("Б"), 1, 21) });
        // Replacing drops the old list instead of merging: firm 601 stays only because it is given
        // again, now in second place with volume 4.
        store.replaceLot(
            7, { consignee(603, 3, QStringLiteral("В"), 1, 21), consignee(601, 4, QString(), 1, 21) });
        QCOMPARE(store.lot(7).size(), 2);
        QCOMPARE(store.lot(7).at(0).ID_FIRM, 603);
        // The helper never sets ID_GOOD, so the 7 was put in by the store from the lot number.
        QCOMPARE(store.lot(7).at(1).ID_GOOD, 7);
        QCOMPARE(store.lot(8).size(), 1);
        // The unit is set on the stored consignees of this one lot; those of lot 8 keep an empty
        // unit.
        store.setLotUnit(7, QStringLiteral("т"));
        QCOMPARE(store.lot(7).at(1).ed_izm, QStringLiteral("т"));
        QVERIFY(store.lot(8).at(0).ed_izm.isEmpty());
    }

    // The two defaults are positions in a choice, not IDs: finance 0 gives source 1 and finance 1
    // gives source 8; contract 0 gives 21 and contract 1 gives 14. A default of -1 chooses
    // nothing.
    void addedConsigneeFollowsTheDefaults_data()
    {
        QTest::addColumn<int>("agency");
        QTest::addColumn<int>("visitor");
        QTest::addColumn<int>("defaultFinance");
        QTest::addColumn<int>("defaultContract");
        QTest::addColumn<int>("finance"); // -1: empty
        QTest::addColumn<int>("contract"); // -1: empty

        QTest::newRow("no defaults") << 1 << 1 << -1 << -1 << -1 << -1;
        QTest::newRow("own funds") << 0 << 0 << 0 << -1 << 1 << -1;
        QTest::newRow("public procurement") << 0 << 0 << 1 << -1 << 8 << -1;
        QTest::newRow("agency allowed") << 1 << 0 << -1 << 0 << -1 << 21;
        // A default contract the firm may not use is dropped. It does not fall back to the visitor
        // contract, though that one is allowed here.
        QTest::newRow("agency not allowed") << 0 << 1 << -1 << 0 << -1 << -1;
        QTest::newRow("visitor allowed") << 0 << 1 << 0 << 1 << 1 << 14;
        QTest::newRow("both allowed, visitor by default") << 1 << 1 << 1 << 1 << 8 << 14;
    }

    void addedConsigneeFollowsTheDefaults()
    {
        QFETCH(int, agency);
        QFETCH(int, visitor);
        QFETCH(int, defaultFinance);
        QFETCH(int, defaultContract);
        QFETCH(int, finance);
        QFETCH(int, contract);
        // Filled by position; the closing 4 is the row number, which has to come back in Row_num.
        const AvailableConsignee available { 604, QStringLiteral("СООО «Продимпорт»"),
            QStringLiteral("Zx600999"), agency, visitor, 4 };
        ConsigneeDefaults defaults;
        defaults.finance = defaultFinance;
        defaults.contract = defaultContract;
        const CargoRecord chosen = chosenFromAvailable(available, 7, QStringLiteral("т"), defaults);
        QCOMPARE(chosen.ID_FIRM, 604);
        QCOMPARE(chosen.NAME_FIRM, available.CLIENT_NAME);
        QCOMPARE(chosen.REG_NUMBER, available.REG_NUMBER);
        QCOMPARE(chosen.ID_GOOD, 7);
        QCOMPARE(chosen.ed_izm, QStringLiteral("т"));
        QCOMPARE(chosen.Row_num, std::optional<int>(4));
        // No default covers the volume, so CheckSelectedCargo() would report this consignee until
        // one is entered.
        QVERIFY(!chosen.CARGO_VALUE);
        QCOMPARE(chosen.ID_FIN, optionalOf(finance));
        QCOMPARE(chosen.ID_DOC, optionalOf(contract));
        // The contract's name has to follow its ID, because the list check reads the name while
        // the exchange is sent the ID.
        QCOMPARE(chosen.NAME_DOC,
            contract == 21       ? QStringLiteral("Договор поручения")
                : contract == 14 ? QStringLiteral("Посетитель торгов")
                                 : QString());
        // Each flag is 0 or 1, so their sum is the number of kinds on offer: 2 when both are
        // allowed, 0 when neither is.
        QCOMPARE(offeredContractKinds(chosen).size(), agency + visitor);
    }

    // Copies the consignees of stored lot 900101 into lot 5. The closing 0 is the archive flag;
    // the next test passes 1.
    void copyOfAStoredLot()
    {
        ConsigneeStore store;
        store.CopyEditCargo(
            *m_dataMod, m_session, QStringLiteral("21.12.2026 10:00"), 900101, 5, QStringLiteral("т"), 0);
        const QList<CargoRecord> copied = store.lot(5);
        QCOMPARE(copied.size(), 2);

        CargoRecord bakery;
        bakery.ID_FIRM = 601;
        bakery.REG_NUMBER = QStringLiteral("600123456");
        bakery.NAME_FIRM = kBakery;
        bakery.LOCATION = QStringLiteral("г. Минск, ул. Полевая, 5");
        bakery.CARGO_VALUE = 120.5;
        // The copy belongs to the new lot 5, not to 900101, from which it was read.
        bakery.ID_GOOD = 5;
        bakery.ID_FIN = 1;
        bakery.IS_AGENCY_OK = 0;
        bakery.IS_VISITOR_OK = 0;
        bakery.Row_num = 1;
        bakery.ed_izm = QStringLiteral("т");
        bakery.NAME_DOC = QStringLiteral("Договор № 12 от 01.02.2026");
        // The stored contract comes along with its own ID and name, although both flags are 0 and
        // no standard kind could be offered to this firm.
        bakery.ID_DOC = 3301;
        QVERIFY(copied.at(0) == bakery);

        // An empty contract kind stays empty; the flags come from the available consignee.
        const CargoRecord& canteen = copied.at(1);
        QCOMPARE(canteen.ID_FIRM, 602);
        QCOMPARE(canteen.ID_FIN, std::optional<int>(8));
        QVERIFY(!canteen.ID_DOC);
        QVERIFY(canteen.NAME_DOC.isEmpty());
        QCOMPARE(canteen.IS_AGENCY_OK, std::optional<int>(1));
        QCOMPARE(canteen.IS_VISITOR_OK, std::optional<int>(0));
        // Copying does not run the list check, so a lot can hold a consignee that still has to be
        // completed.
        QCOMPARE(CheckSelectedCargo(copied),
            QStringLiteral("Не заполнен Вид документа для грузополучателя - КУП «Комбинат питания»"));
    }

    // Firm 601 is already in the lot and also among the stored consignees. Its row has to survive
    // untouched, and only 602 is added.
    void copyKeepsChosenFirmsAndTakesTheDefaultContract()
    {
        ConsigneeStore store;
        store.replaceLot(
            5, { consignee(601, 3, QStringLiteral("Склад"), 8, 14, QStringLiteral("Посетитель торгов")) });
        ConsigneeDefaults defaults;
        defaults.contract = 0; // "Договор поручения"
        // The defaults have to be in the store before the copy, which applies them to the
        // consignees it adds.
        store.setDefaults(defaults);
        store.CopyEditCargo(
            *m_dataMod, m_session, QStringLiteral("21.12.2026 10:00"), 900101, 5, QStringLiteral("т"), 1);
        const QList<CargoRecord> lot = store.lot(5);
        QCOMPARE(lot.size(), 2);
        QCOMPARE(lot.at(0).LOCATION, QStringLiteral("Склад"));
        QCOMPARE(lot.at(0).ID_DOC, std::optional<int>(14));
        // The canteen may be given the agency contract, the default.
        QCOMPARE(lot.at(1).ID_FIRM, 602);
        QCOMPARE(lot.at(1).ID_DOC, std::optional<int>(21));
        QCOMPARE(lot.at(1).NAME_DOC, QStringLiteral("Договор поручения"));

        // The stored consignees were asked of the archive.
        bool askedArchive = false;
        // Each matching call overwrites the flag, so the latest request for stored consignees
        // decides.
        for (const fakeexchange::RecordedCall& call : m_fake->calls().entries()) {
            if (call.params.value(QStringLiteral("ProviderName")).toString() == u"opGetFirmsCargoData")
                askedArchive = call.params.value(QStringLiteral("Params")).toString().contains(u"YES");
        }
        QVERIFY(askedArchive);
    }

    void failedCopyLeavesTheLotAsItWas()
    {
        ConsigneeStore store;
        store.replaceLot(5, { consignee(603, 3, QStringLiteral("Склад"), 8, 14) });
        // Nothing is expected to listen on this port, so the connection fails and the copy ends
        // with a SoapError.
        m_dataMod->setLoaderAddress(QUrl(QStringLiteral("http://127.0.0.1:1/soap/Idorv_Loader")));
        QVERIFY_THROWS_EXCEPTION(soap::SoapError,
            store.CopyEditCargo(*m_dataMod, m_session, QStringLiteral("21.12.2026 10:00"), 900101, 5,
                QStringLiteral("т"), 0));
        // The exception must not cost the lot the consignee it held before the call.
        QCOMPARE(store.lot(5).size(), 1);
    }
};

// The include below brings in moc's output, which a Q_OBJECT class defined in a .cpp file needs.
HV_TEST_MAIN(TestConsignees)
#include "tst_consignees.moc"
