// Sending lots of the bid-entry form to the fake exchange that keeps what it accepts: the arrays
// that arrive, the lot then listed by the current-bids view, the batch send with its log, and the
// form left as typed whatever goes wrong on the way.
#include "UniFormFixture.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/views/UUniView.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewTemplate.h"
#include "fakes/exchange/BidBook.h"
#include "fakes/exchange/LotWriteAnswers.h"
#include "support/MessageBoxScript.h"
#include "support/RawTcpServer.h"
#include "support/ServerConnection.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using platform::MsgResult;

constexpr int kChosenSession = 1234;
constexpr int kVirtualClientFinance = 17;
const QString kKey = QStringLiteral("TEST-KEY-77");
const QString kWheat = QStringLiteral("Пшеница озимая опытная");
const QString kNotSent = QStringLiteral("Заявка не передана! Проверьте условия заявки.");
const QString kUnanswered
    = QStringLiteral("Ответ на заявку не получен! Заявка могла поступить в торговую систему. Перед "
                     "повторной подачей проверьте ее наличие на странице \"Поданные заявки\".");

// The template's field ids run from 1001 in column order.
QString fieldId(int column)
{
    return QString::number(1001 + column);
}

CargoRecord consignee()
{
    CargoRecord record;
    record.ID_FIRM = 601;
    record.CARGO_VALUE = 12.5;
    record.LOCATION = QStringLiteral("г. Минск, ул. Полевая, 5");
    record.ID_FIN = kVirtualClientFinance;
    record.ID_DOC = 1;
    return record;
}

} // namespace

class TestUniFormSend : public QObject {
    Q_OBJECT

private:
    UniFormExchange m_x { QStringLiteral("views-test.json") };
    ConsigneeStore m_consignees;

    TUniForm& form() { return *m_x.form; }

    // A lot of wheat for sale with its typed cells, paid by a virtual client from source 17.
    QModelIndex typedLot(const QString& name = kWheat)
    {
        const QModelIndex lot = form().addLot();
        form().setCell(lot, u"NAME_GOOD", UniCell::of(name));
        form().setCell(lot, u"ID_NAPRAV", UniCell::of(QStringLiteral("продажа")));
        form().setCell(lot, u"LOT_VALUE", UniCell::of(QStringLiteral("200,5")));
        form().setCell(lot, u"NAME_ED_IZM", UniCell::of(QStringLiteral("т")));
        form().setCell(lot, u"ID_FINANCE", UniCell::of(QString::number(kVirtualClientFinance)));
        form().setCell(lot, u"ADD_INFORMATION", UniCell::of(QStringLiteral("первая\r\nвторая")));
        m_consignees.replaceLot(lotKey(lot), { consignee() });
        return lot;
    }

    int lotKey(const QModelIndex& lot) { return form().cell(lot, u"id_good").value().toInt(); }

    // Every cell of the lot and its positions, to tell whether a failed send changed anything.
    QStringList snapshot(const QModelIndex& lot)
    {
        QStringList cells;
        QList<QModelIndex> rows { lot };
        for (int p = 0; p < form().model()->rowCount(lot); ++p)
            rows.append(form().model()->index(p, 0, lot));
        for (const QModelIndex& row : rows) {
            for (int c = 0; c < form().columnCount(); ++c) {
                const UniCell value = form().cell(row, c);
                cells.append(QString::number(int(value.state())) + QLatin1Char(':') + value.text());
            }
        }
        return cells;
    }

    QVariantMap lastWriteLot() const
    {
        const auto calls = m_x.callsOf(QStringLiteral("WriteLot"));
        return calls.isEmpty() ? QVariantMap() : calls.constLast().params;
    }

    // The lots the exchange holds in that session under that goods name.
    QList<fakeexchange::HeldLot> heldLots(int session, const QString& name) const
    {
        QList<fakeexchange::HeldLot> found;
        m_x.fake->scenario().bidBook()->forEachLot(false, [&](int held, const fakeexchange::HeldLot& lot) {
            if (held == session && lot.row.value(QStringLiteral("NAME_GOOD")).toString() == name)
                found.append(lot);
        });
        return found;
    }

    void prependWriteLotReply(const char* json)
    {
        m_x.fake->scenario().prependReply(QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"),
            QJsonDocument::fromJson(json).object());
    }

private slots:
    void initTestCase() { m_x.start(); }

    void init()
    {
        m_x.setUp();
        m_consignees = ConsigneeStore();
        m_x.host->session.SessionKey = kKey;
        m_x.host->session.iIsVirtualClient = 1;
        m_x.make(1, 0, &m_consignees);
    }

    void cleanup() { m_x.tearDown(); }

    // The lot row and its position arrive field by field in template order with the service columns,
    // beside the lot's payment terms and its consignees for the chosen session.
    void arraysArriveElementByElement()
    {
        const QModelIndex lot = typedLot();
        const QModelIndex position = form().addPosition(lot);
        form().setCell(position, u"NAME_GOOD", UniCell::of(QStringLiteral("Пшеница фуражная")));
        m_x.rows()->setCurrentIndex(position);

        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes).answer(MsgResult::Ok);
        form().sender().SendBid();

        const QVariantMap sent = lastWriteLot();
        const int columns = form().columnCount();
        QCOMPARE(sent.value("iGoodsNumber").toInt(), 2);
        QCOMPARE(sent.value("iGoodSize").toInt(), 2 * columns * 2);
        QCOMPARE(sent.value("iBidType").toInt(), 1);
        QCOMPARE(sent.value("sSessionKey").toString(), kKey);
        const QStringList data = sent.value("DataArr").toStringList();
        QCOMPARE(data.size(), 2 * columns * 2);
        const QMap<QString, QString> service { { "id_trader", "77" }, { "id_saler", "2" },
            { "id_stat_group", "1" }, { "id_type_market", "0" }, { "id_session", "1234" },
            { "id_good", QString::number(lotKey(lot)) } };
        QMap<QString, QString> top = service;
        top.insert({ { "NAME_GOOD", kWheat }, { "ID_NAPRAV", "продажа" }, { "LOT_VALUE", "200,5" },
            { "NAME_ED_IZM", "т" }, { "ID_FINANCE", "17" }, { "ADD_INFORMATION", "первая вторая" } });
        QMap<QString, QString> second = service;
        second.remove("id_good");
        second.insert("NAME_GOOD", "Пшеница фуражная");
        const QList<QMap<QString, QString>> expected { top, second };
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int at = 2 * (r * columns + c);
                QCOMPARE(data.at(at), fieldId(c));
                const QString name = form().model()->column(c)->name;
                if (expected.at(r).contains(name))
                    QCOMPARE(data.at(at + 1), expected.at(r).value(name));
            }
        }
        QCOMPARE(sent.value("usl_post_arr").toStringList(), form().lotRecords().wireArray(lotKey(lot)));
        QCOMPARE(sent.value("usl_post_arr").toStringList().size(), 13);
        QCOMPARE(sent.value("cargo_arr").toStringList(),
            QStringList({ "601", "12,5", "г. Минск, ул. Полевая, 5", "17", "1", "1234" }));

        // The confirmation counts one lot; the exchange's text follows two line breaks.
        QCOMPARE(boxes.shown().first().caption, QStringLiteral("Подать заявки"));
        QCOMPARE(boxes.shown().first().text,
            QStringLiteral(
                "Выбрано заявок: 1. Вы действительно хотите подать эту заявку в торговую сессию?"));
        const QList<fakeexchange::HeldLot> held = heldLots(kChosenSession, kWheat);
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().subLots.size(), 1);
        QCOMPARE(held.first().trader, 77);
        QCOMPARE(held.first().direction, QStringLiteral("продажа"));
        QCOMPARE(held.first().consignees.size(), 1);
        QCOMPARE(boxes.shown().at(1).text,
            QStringLiteral("Заявка передана! Проверьте ее наличие в торговой системе!\r\n\r\n")
                + fakeexchange::lotRegisteredText(held.first().row.value("id_good").toInt()));
    }

    // An accepted lot keeps in each of its rows the service values it went out with; its typed cells
    // stay as typed.
    void acceptedLotKeepsTheServiceColumnsItWasSent()
    {
        const QModelIndex lot = typedLot();
        const QModelIndex position = form().addPosition(lot);
        form().setCell(position, u"NAME_GOOD", UniCell::of(QStringLiteral("Пшеница фуражная")));
        QVERIFY(form().cell(lot, u"id_trader").isMissing());

        QCOMPARE(
            form().sender().SendLotToSession(lot, kChosenSession).kind, LotSender::SendOutcome::Accepted);

        const QStringList data = lastWriteLot().value("DataArr").toStringList();
        const int columns = form().columnCount();
        const QList<QModelIndex> rows { lot, position };
        for (int r = 0; r < rows.size(); ++r) {
            for (const char* name :
                { "id_trader", "id_saler", "id_stat_group", "id_type_market", "id_session" }) {
                const int column = form().columnIndex(QString::fromLatin1(name));
                QCOMPARE(form().cell(rows.at(r), column).text(), data.at(2 * (r * columns + column) + 1));
            }
        }
        QCOMPARE(form().cell(lot, u"id_trader").text(), QStringLiteral("77"));
        QCOMPARE(form().cell(position, u"id_session").text(), QString::number(kChosenSession));
        QCOMPARE(form().cell(lot, u"ADD_INFORMATION").text(), QStringLiteral("первая\r\nвторая"));
        QCOMPARE(form().cell(position, u"NAME_GOOD").text(), QStringLiteral("Пшеница фуражная"));
    }

    // A lot whose finance source offers no consignees sends an empty consignee array, whatever the
    // store holds for it.
    void lotWithoutConsigneeFinanceSendsNone()
    {
        const QModelIndex lot = typedLot();
        form().setCell(lot, u"ID_FINANCE", UniCell::of(QStringLiteral("1")));
        QCOMPARE(
            form().sender().SendLotToSession(lot, kChosenSession).kind, LotSender::SendOutcome::Accepted);
        QVERIFY(lastWriteLot().value("cargo_arr").toStringList().isEmpty());
    }

    // The exchange lists the sent lot among the trader's own bids of the session.
    void sentLotIsListedByTheCurrentBidsView()
    {
        const QModelIndex lot = typedLot(QStringLiteral("Тритикале озимая"));
        QCOMPARE(
            form().sender().SendLotToSession(lot, kChosenSession).kind, LotSender::SendOutcome::Accepted);

        TUniView view(11, 1, 0, m_x.context());
        view.show();
        auto* direction = testsupport::named<QComboBox>(view, "cbxNaprav");
        direction->setCurrentIndex(direction->findText(QStringLiteral("продажа")));
        auto* kind = testsupport::named<QComboBox>(view, "cbxView");
        kind->setCurrentIndex(kind->findText(QStringLiteral("Мои заявки")));
        view.GetFirstPage(kChosenSession, 77);
        auto* tree = testsupport::named<QTreeView>(view, "cxDBTreeList1");
        auto* model = static_cast<ViewBidsModel*>(tree->model());
        const int nameColumn = viewColumnIndex(model->columns(), QStringLiteral("NAME_GOOD"));
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names.append(model->index(r, nameColumn).data().toString());
        QVERIFY2(names.contains(QStringLiteral("Тритикале озимая")), qPrintable(names.join(", ")));
    }

    // Two marked lots to three sessions; the middle session refuses them. Each lot to another session
    // names that session and goes unnumbered; the refusal is logged as the exchange wrote it and the
    // batch goes on.
    void batchToThreeSessionsWithARefusalInTheMiddle()
    {
        const QModelIndex first = typedLot();
        form().setCell(first, u"num_lot", UniCell::of(QStringLiteral("7")));
        form().setCell(first, u"id_session", UniCell::of(QString::number(kChosenSession)));
        form().setCell(first, u"CHECK", UniCell::of(true));
        typedLot(QStringLiteral("Рожь продовольственная"));
        const QModelIndex third = typedLot(QStringLiteral("Ячмень фуражный"));
        form().setCell(third, u"CHECK", UniCell::of(true));
        prependWriteLotReply(R"({"when": {"DataArr": ["1240"]}, "return": true,
            "out": {"ErrorMes": "<b>Приём заявок приостановлен</b>", "StrGZ": ""}})");
        QStringList log;
        const auto addLog = [&](const QString& line) { log.append(line); };
        QStringList totals;
        totals.append(form().sender().SendBidsPacket(1234, addLog));
        const QStringList accepted = snapshot(first);
        totals.append(form().sender().SendBidsPacket(1240, addLog));
        QCOMPARE(snapshot(first), accepted);
        totals.append(form().sender().SendBidsPacket(1246, addLog));

        QCOMPARE(totals,
            QStringList({ "Принято заявок: 2.  Отклонено заявок: 0.",
                "Принято заявок: 0.  Отклонено заявок: 2.", "Принято заявок: 2.  Отклонено заявок: 0." }));
        QCOMPARE(log.size(), 3 * 4);
        QCOMPARE(log.at(1).left(log.at(1).indexOf(QStringLiteral("Результат"))),
            QStringLiteral("Сессия: 1234; Номер лота: 1; "));
        QVERIFY(log.at(1).startsWith(QStringLiteral("Сессия: 1234; Номер лота: 1; Результат: Принят Лот")));
        QCOMPARE(log.at(2).left(log.at(2).indexOf(QStringLiteral("Результат"))),
            QStringLiteral("Сессия: 1234; Номер лота: 3; "));
        QCOMPARE(log.at(5),
            QStringLiteral("Сессия: 1240; Номер лота: 1; Результат: <b>Приём заявок приостановлен</b> "));
        QCOMPARE(log.at(6),
            QStringLiteral("Сессия: 1240; Номер лота: 3; Результат: <b>Приём заявок приостановлен</b> "));
        QVERIFY(log.at(9).startsWith(QStringLiteral("Сессия: 1246; Номер лота: 1; Результат: Принят ")));

        QCOMPARE(heldLots(1234, kWheat).size(), 1);
        QCOMPARE(heldLots(1240, kWheat).size(), 0);
        QCOMPARE(heldLots(1246, kWheat).size(), 1);
        QCOMPARE(heldLots(1246, QStringLiteral("Рожь продовольственная")).size(), 0);
        // The lot sent to 1246 names that session, keeps no number, and its consignees name 1246 too.
        const QVariantMap last = m_x.callsOf(QStringLiteral("WriteLot")).constLast().params;
        const QStringList data = last.value("DataArr").toStringList();
        const int numLot = form().columnIndex(u"num_lot");
        const int idSession = form().columnIndex(u"id_session");
        QCOMPARE(data.at(2 * idSession + 1), QStringLiteral("1246"));
        QCOMPARE(data.at(2 * numLot + 1), QString());
        QCOMPARE(last.value("cargo_arr").toStringList().at(5), QStringLiteral("1246"));
        // Sent to the chosen session, the lot kept its number there.
        const QStringList firstSent
            = m_x.callsOf(QStringLiteral("WriteLot")).first().params.value("DataArr").toStringList();
        QCOMPARE(firstSent.at(2 * numLot + 1), QStringLiteral("7"));
    }

    // With no lot marked the batch logs the time and totals of nothing.
    void batchWithoutMarksSendsNothing()
    {
        typedLot();
        QStringList log;
        QCOMPARE(form().sender().SendBidsPacket(1240, [&](const QString& line) { log.append(line); }),
            QStringLiteral("Принято заявок: 0.  Отклонено заявок: 0."));
        QCOMPARE(log.size(), 2);
        QVERIFY(m_x.callsOf(QStringLiteral("WriteLot")).isEmpty());
    }

    void failuresLeaveTheFormAsTyped_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        const QString notSent = kNotSent;
        QTest::newRow("SOAP fault") << QByteArray(
            R"({"fault": {"kind": "soapFault", "string": "ORA-20001"}})")
                                    << notSent;
        QTest::newRow("HTTP 500") << QByteArray(R"({"fault": {"kind": "http", "status": 500}})") << notSent;
        // The lot went out whole and no answer came: it may be on the exchange.
        QTest::newRow("reset") << QByteArray(R"({"fault": {"kind": "reset"}})") << kUnanswered;
        QTest::newRow("truncated") << QByteArray(R"({"fault": {"kind": "truncate", "bytes": 60}})")
                                   << kUnanswered;
        QTest::newRow("malformed") << QByteArray(R"({"fault": {"kind": "malformed"}})") << notSent;
        QTest::newRow("time-out") << QByteArray(R"({"fault": {"kind": "delay", "ms": 3000}})") << kUnanswered;
        QTest::newRow("result false")
            << QByteArray(R"({"return": false, "out": {"ErrorMes": "", "StrGZ": ""}})") << notSent;
        QTest::newRow("refused as markup")
            << QByteArray(R"({"return": true, "out": {"ErrorMes": "<i>Лот не принят</i>", "StrGZ": ""}})")
            << QStringLiteral("<i>Лот не принят</i>");
        QTest::newRow("wrong key") << QByteArray() << notSent;
    }

    // Whatever the channel or the exchange does, the lot stays exactly as typed (its service columns
    // included), the user reads why, and nothing joins the exchange's book.
    void failuresLeaveTheFormAsTyped()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        platform::Settings::set(platform::Setting::SoapTimeoutMs, 500);
        if (reply.isEmpty())
            m_x.host->session.SessionKey = QStringLiteral("FORGED");
        else
            prependWriteLotReply(reply.constData());
        const QModelIndex lot = typedLot();
        form().addPosition(lot);
        m_x.rows()->setCurrentIndex(lot);
        const QStringList before = snapshot(lot);

        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes).answer(MsgResult::Ok);
        form().sender().SendBid();

        QCOMPARE(boxes.shown().last().text, text);
        QCOMPARE(boxes.shown().last().caption, QString());
        QCOMPARE(snapshot(lot), before);
        QVERIFY(heldLots(kChosenSession, kWheat).isEmpty());
        // The same lot goes once the channel works again.
        m_x.host->session.SessionKey = kKey;
        QTest::qWait(reply.contains("delay") ? 3000 : 0);
        m_x.fake->scenario().setReplies(QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"), {});
        QCOMPARE(
            form().sender().SendLotToSession(lot, kChosenSession).kind, LotSender::SendOutcome::Accepted);
    }

    void lostAnswerLeavesTheLotFiledOnce_data()
    {
        QTest::addColumn<bool>("keptAlive");
        QTest::newRow("first call of the channel") << false;
        QTest::newRow("connection kept from a reading call") << true;
    }

    // The exchange files the lot and its answer is lost: the lot went once, it is on the exchange
    // once, the user reads that its fate is unknown and where to look, and the lot stays as typed.
    void lostAnswerLeavesTheLotFiledOnce()
    {
        QFETCH(bool, keptAlive);
        if (keptAlive) {
            int rezult = 0;
            QVERIFY(!m_x.dataMod->loader().GetNsiData1(0, 0, 0, QStringLiteral("70"), rezult).isEmpty());
        }
        prependWriteLotReply(R"({"fault": {"kind": "lost"}, "once": true})");
        const QModelIndex lot = typedLot();
        m_x.rows()->setCurrentIndex(lot);
        const QStringList before = snapshot(lot);

        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes).answer(MsgResult::Ok);
        form().sender().SendBid();

        QCOMPARE(m_x.callsOf(QStringLiteral("WriteLot")).size(), 1);
        QCOMPARE(heldLots(kChosenSession, kWheat).size(), 1);
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.shown().last().text, kUnanswered);
        QCOMPARE(boxes.shown().last().caption, QString());
        QCOMPARE(snapshot(lot), before);
    }

    // In a batch the lot whose answer was lost is logged as unknown and counted apart; the batch
    // goes on.
    void batchLogsALostAnswer()
    {
        const QModelIndex first = typedLot();
        form().setCell(first, u"CHECK", UniCell::of(true));
        const QModelIndex second = typedLot(QStringLiteral("Ячмень фуражный"));
        form().setCell(second, u"CHECK", UniCell::of(true));
        prependWriteLotReply(
            R"({"when": {"DataArr": ["Пшеница озимая опытная"]}, "fault": {"kind": "lost"}})");
        QStringList log;
        const QString totals
            = form().sender().SendBidsPacket(kChosenSession, [&](const QString& line) { log.append(line); });

        QCOMPARE(totals, QStringLiteral("Принято заявок: 1.  Отклонено заявок: 0.  Без ответа: 1."));
        QCOMPARE(log.size(), 4);
        QCOMPARE(log.at(1), QStringLiteral("Сессия: 1234; Номер лота: 1; Результат: ") + kUnanswered + u' ');
        QVERIFY(log.at(2).startsWith(QStringLiteral("Сессия: 1234; Номер лота: 2; Результат: Принят ")));
        QCOMPARE(log.at(3), totals);
        QCOMPARE(m_x.callsOf(QStringLiteral("WriteLot")).size(), 2);
        QCOMPARE(heldLots(kChosenSession, kWheat).size(), 1);
    }

    void failureBeforeTheLotWentOut_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nobody listening") << false;
        QTest::newRow("reset during the secure handshake") << true;
    }

    // Nothing of the lot reached the exchange: the user reads that it did not go.
    void failureBeforeTheLotWentOut()
    {
        QFETCH(bool, listening);
        testsupport::RawTcpServer raw;
        raw.setHandler([](testsupport::ServerConnection& connection) { connection.reset(); });
        raw.start();
        const quint16 port = listening ? raw.port() : testsupport::closedPort();
        const QModelIndex lot = typedLot();
        m_x.rows()->setCurrentIndex(lot);
        m_x.dataMod->setLoaderAddress(
            QUrl(QStringLiteral("https://127.0.0.1:%1/soap/Idorv_Loader").arg(port)));

        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes).answer(MsgResult::Ok);
        form().sender().SendBid();

        QCOMPARE(boxes.shown().last().text, kNotSent);
        QCOMPARE(raw.exchanges().count(), listening ? 1 : 0);
    }

    // No lot focused: the user is told and nothing is sent.
    void sendWithoutFocusedLot()
    {
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes).answer(MsgResult::Ok);
        form().sender().SendBid();
        QCOMPARE(boxes.shown().last().text, QStringLiteral("Не выбран лот для передачи в торговую систему!"));
        QVERIFY(m_x.callsOf(QStringLiteral("WriteLot")).isEmpty());
    }
};

HV_TEST_MAIN(TestUniFormSend)
#include "tst_uniformsend.moc"
