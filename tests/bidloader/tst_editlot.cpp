// Loading a lot stored at the exchange into the bid-entry form: the lot rebuilt cell by cell as a new
// local lot, its payment terms and consignees taken over, the address-deal stage's rules, and a
// malformed answer or a failure of the exchange midway leaving the form as it was.
#include "UniFormFixture.h"

#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/entryform/frames/PaymentTermsStore.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"
#include "support/MessageBoxScript.h"
#include "support/TestMain.h"

#include <QDateEdit>
#include <QJsonObject>

namespace {

const QString kNotATemplate
    = QStringLiteral("Выбранный Вами лот не может использоваться как шаблон. Попробуйте выбрать другой лот.");

// The prices a row's volume and price give: worked out again for each loaded row.
const QStringList kDerived = { "price_step", "price_without_nds", "SUM_NDS", "price_with_nds" };

} // namespace

class TestEditLot : public QObject {
    Q_OBJECT

private:
    UniFormExchange m_x;

    TUniForm& form() { return *m_x.form; }

    // Every cell of every row, lots and positions, as text, row by row.
    QList<QStringList> everyCell()
    {
        QList<QStringList> rows;
        LotRowsModel* model = form().model();
        const auto add = [&](const QModelIndex& row) {
            QStringList cells;
            for (int column = 0; column < form().columnCount(); ++column) {
                const UniCell cell = form().cell(row, column);
                cells.append(QStringLiteral("%1:%2").arg(int(cell.state())).arg(cell.text()));
            }
            rows.append(cells);
        };
        for (int lot = 0; lot < model->lotCount(); ++lot) {
            const QModelIndex row = model->index(lot, 0);
            add(row);
            for (int position = 0; position < model->rowCount(row); ++position)
                add(model->index(position, 0, row));
        }
        return rows;
    }

    // The rows of the lot in the order the answer gives them: the lot, then its positions.
    QList<QModelIndex> rowsOf(const QModelIndex& lot)
    {
        QList<QModelIndex> rows { lot };
        for (int position = 0; position < form().model()->rowCount(lot); ++position)
            rows.append(form().model()->index(position, 0, lot));
        return rows;
    }

    // Every cell the answer sets, compared with the answer as the exchange sent it: field n's value
    // in column n - 1, its code in column n unless the next field's value takes that column.
    void compareWithTheAnswer(const QModelIndex& lot, const QStringList& leftAlone)
    {
        const dataset::ClientDataSet& answer = *m_x.dataMod->cdsGetDBEditLot;
        const int perRow = (form().columnCount() - 6) / 2;
        const QList<QModelIndex> rows = rowsOf(lot);
        QCOMPARE(rows.size() * perRow, answer.recordCount());
        const platform::FormatSettings& format = platform::FormatSettings::global();
        for (int r = 0; r < rows.size(); ++r) {
            QHash<int, QVariant> expected;
            for (int f = r * perRow; f < (r + 1) * perRow; ++f) {
                const int n = answer.valueAt(f, answer.fieldNo(u"field_number")).toInt();
                expected.insert(n - 1, answer.valueAt(f, answer.fieldNo(u"field_data")));
                if (!expected.contains(n) && n < form().columnCount())
                    expected.insert(n, answer.valueAt(f, answer.fieldNo(u"code_nsi")));
            }
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                const UniColumnSpec& column = form().model()->columns().at(it.key());
                if (leftAlone.contains(column.name, Qt::CaseInsensitive)
                    || kDerived.contains(column.name, Qt::CaseInsensitive))
                    continue;
                const UniCell cell = form().cell(rows[r], it.key());
                const QString where = QStringLiteral("row %1, %2").arg(r).arg(column.name);
                if (!it->isValid()) {
                    QVERIFY2(cell.isNull(), qPrintable(where));
                } else if (column.isCurrency()) {
                    const auto number = format.valueToFloat(cell.value());
                    QVERIFY2(number, qPrintable(where));
                    QCOMPARE(*number, it->toString().toDouble());
                } else {
                    QVERIFY2(cell.text() == it->toString(), qPrintable(where + ": " + cell.text()));
                }
            }
        }
    }

private slots:
    void initTestCase() { m_x.start(); }
    void init() { m_x.setUpForm(QStringLiteral("21.12.2026 10:00")); }
    void cleanup() { m_x.tearDown(); }

    void aStoredLotBecomesANewLocalLot()
    {
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QStringLiteral("0"), QStringLiteral("1"), QString()));
        const QList<fakeexchange::RecordedCall> asked = m_x.callsOf(QStringLiteral("AS_GetRecords"));
        QCOMPARE(form().model()->lotCount(), 1);
        const QModelIndex lot = form().model()->index(0, 0);
        QCOMPARE(form().model()->rowCount(lot), 2);
        compareWithTheAnswer(lot, { "id_good" });
        // A currency value of the exchange is a number with the program's separator.
        QCOMPARE(m_x.text(lot, QStringLiteral("LOT_VALUE")), QStringLiteral("200,5"));
        QCOMPARE(form().cell(lot, u"LOT_VALUE").value().typeId(), QMetaType::Double);
        // The lot is numbered as a new local lot; its payment terms and consignees come along.
        const int key = form().cell(lot, u"id_good").value().toInt();
        QCOMPARE(key, iNodeCounter - 1);
        QVERIFY(form().lotRecords().hasLot(key));
        QVERIFY(form().lotRecords().wireArray(key) != QStringList(13, QString()));
        QCOMPARE(m_x.host->consigneeCopies, QStringList { QStringLiteral("900101 %1 т 0").arg(key) });
        // Prices follow the loaded volume and price.
        QCOMPARE(m_x.text(lot, QStringLiteral("price_without_nds")), QStringLiteral("90275,13"));
    }

    // A loaded lot's dates come as text: looking at one in its editor keeps it, and the lot sends it.
    void aLoadedDateKeepsWhenLookedAt()
    {
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QString(), QStringLiteral("1"), QString()));
        const QModelIndex lot = form().model()->index(0, 0);
        const QModelIndex cell = m_x.at(lot, QStringLiteral("DATE_DELIVERY_END"));
        QCOMPARE(m_x.text(lot, QStringLiteral("DATE_DELIVERY_END")), QStringLiteral("30.12.2026"));
        QWidget* editor = m_x.openEditor(cell);
        QVERIFY(editor);
        QCOMPARE(editor->findChild<QDateEdit*>(QStringLiteral("DateEdit"))->date(), QDate(2026, 12, 30));
        m_x.rows()->setCurrentIndex(m_x.at(lot, QStringLiteral("CHECK")));
        QTRY_VERIFY(!m_x.rows()->indexWidget(cell));
        QCOMPARE(m_x.text(lot, QStringLiteral("DATE_DELIVERY_END")), QStringLiteral("30.12.2026"));
        const int column = form().columnIndex(u"DATE_DELIVERY_END");
        const QStringList sent
            = form().sender().wireForm().rowPairs([&](int at) { return form().cell(lot, at); });
        QCOMPARE(sent.at(2 * column + 1), QStringLiteral("30.12.2026"));
    }

    void theSameLotTwiceGivesTwoLots()
    {
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QString(), QStringLiteral("0"), QString()));
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QString(), QStringLiteral("0"), QString()));
        QCOMPARE(form().model()->lotCount(), 2);
        QVERIFY(form().cell(form().model()->index(0, 0), u"id_good")
            != form().cell(form().model()->index(1, 0), u"id_good"));
    }

    void aMalformedAnswerLeavesTheFormAsItWas_data()
    {
        QTest::addColumn<QString>("storedLot");
        QTest::newRow("no rows") << "900901";
        QTest::newRow("a field beyond the template") << "900902";
        QTest::newRow("a row one field short") << "900903";
    }

    void aMalformedAnswerLeavesTheFormAsItWas()
    {
        QFETCH(QString, storedLot);
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QString(), QStringLiteral("1"), QString()));
        const QList<QStringList> before = everyCell();
        const int counter = iNodeCounter;
        m_x.host->consigneeCopies.clear();
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        QVERIFY(!form().storedLots().GetDBEditLot(storedLot, QString(), QStringLiteral("1"), QString()));
        QCOMPARE(boxes.texts(), QStringList { kNotATemplate });
        QCOMPARE(everyCell(), before);
        QCOMPARE(iNodeCounter, counter);
        QVERIFY(m_x.host->consigneeCopies.isEmpty());
    }

    // The exchange failing to give the lot's payment terms: the error goes on to the command, and
    // the lot it had begun to take leaves again with its records.
    void aFailureMidwayLeavesTheFormAsItWas()
    {
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QString(), QStringLiteral("1"), QString()));
        const QList<QStringList> before = everyCell();
        m_x.host->consigneeCopies.clear();
        const int nextKey = iNodeCounter;
        m_x.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("get_usl_opl_db_OP"),
            QJsonObject {
                { "once", true }, { "fault", QJsonObject { { "kind", "http" }, { "status", 503 } } } });
        bool failed = false;
        try {
            form().storedLots().GetDBEditLot(
                QStringLiteral("900101"), QString(), QStringLiteral("1"), QString());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(everyCell(), before);
        QVERIFY(!PaymentTermsStore(*m_x.dataMod->usl_opl_db_CDS).contains(nextKey));
        QVERIFY(m_x.host->consigneeCopies.isEmpty());
    }

    void addressDealLotFromTheArchive()
    {
        m_x.host->session.id_session_stage = 32;
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("910137"), QString(), QStringLiteral("0"), QStringLiteral("OFF")));
        const QModelIndex lot = form().model()->index(0, 0);
        compareWithTheAnswer(lot, { "id_good", "SET_PLACE_DEST", "ADD_INFORMATION" });
        for (const QModelIndex& row : rowsOf(lot)) {
            QCOMPARE(form().cell(row, u"SET_PLACE_DEST"), form().cell(row, u"STAT_CODE_25"));
            QVERIFY(form().cell(row, u"ADD_INFORMATION").isNull());
        }
        // The base good came with the lot: only the lot's volume opens, through its frame.
        QVERIFY(form().model()->flags(m_x.at(lot, QStringLiteral("LOT_VALUE"))).testFlag(Qt::ItemIsEditable));
        QVERIFY(!form()
                     .model()
                     ->flags(m_x.at(rowsOf(lot).at(1), QStringLiteral("LOT_VALUE")))
                     .testFlag(Qt::ItemIsEditable));
        QVERIFY(
            !form().model()->flags(m_x.at(lot, QStringLiteral("NAME_GOOD"))).testFlag(Qt::ItemIsEditable));

        // One bid only in this stage.
        const QList<QStringList> before = everyCell();
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        QVERIFY(!form().storedLots().GetDBEditLot(
            QStringLiteral("900101"), QString(), QStringLiteral("1"), QString()));
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().startsWith(
            QStringLiteral("В стадии сессии \"Открыт прием адресных заявок\" в окне редактирования")));
        QCOMPARE(everyCell(), before);
    }

    // A lot-level change of a loaded address-deal lot (what a frame's save writes) reaches its
    // position, and the position keeps its own good: name, volumes and basis flags.
    void aLotLevelChangeLeavesEachGoodItsOwn()
    {
        m_x.host->session.id_session_stage = 32;
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("910137"), QString(), QStringLiteral("1"), QString()));
        const QModelIndex lot = form().model()->index(0, 0);
        const QModelIndex position = form().model()->index(0, 0, lot);
        const QStringList ownColumns { "NAME_GOOD", "STAT_CODE_1", "LOT_VALUE", "LOT_VAL_OFF",
            "IS_BASIS_GOOD", "BASE_LEVEL", "BASE_GOOD" };
        QStringList before;
        for (const QString& column : ownColumns)
            before.append(m_x.text(position, column));
        QCOMPARE(before.first(), QStringLiteral("Ячмень кормовой"));

        QVERIFY(form().model()->setData(m_x.at(lot, QStringLiteral("delivery_period")),
            QStringLiteral("в течение 10 банковских дней с даты поставки")));

        QCOMPARE(m_x.text(position, QStringLiteral("delivery_period")),
            QStringLiteral("в течение 10 банковских дней с даты поставки"));
        QStringList after;
        for (const QString& column : ownColumns)
            after.append(m_x.text(position, column));
        QCOMPARE(after, before);
    }

    void aLotOfACurrentSessionKeepsItsInformation()
    {
        m_x.host->session.id_session_stage = 32;
        QVERIFY(form().storedLots().GetDBEditLot(
            QStringLiteral("910137"), QString(), QStringLiteral("1"), QString()));
        QCOMPARE(m_x.text(form().model()->index(0, 0), QStringLiteral("ADD_INFORMATION")),
            QStringLiteral("Хранение на элеваторе"));
    }
};

HV_TEST_MAIN(TestEditLot)
#include "tst_editlot.moc"
