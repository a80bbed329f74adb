// The dataset service client against the fake exchange: providers with rows, with output
// parameters only and with both, plain and compressed; every kind of value over the wire; the
// request against the literal envelope; and the faults and malformed answers a server can give.
#include "support/TestMain.h"
#include "support/XmlCompare.h"

#include "dataset/AppServerIntf.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetError.h"
#include "dataset/SoapConnection.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "platform/Settings.h"
#include "soap/CompressHelper.h"
#include "soap/SoapError.h"

#include <limits>
#include <memory>

using namespace dataset;
using fakeexchange::FakeExchange;
using fakeexchange::Scenario;
using soap::SoapError;

namespace {

// Clearing first lets a test call this again on the same dataset with another value. vIdSession is
// created even though it gets no text, because the fake exchange answers with a fault when that
// parameter is missing.
void createSessionsParams(Params& params, const QString& fromOff)
{
    params.clear();
    params.create(QStringLiteral("vFromOff"), DataType::String, ParamDirection::Input);
    params.create(QStringLiteral("vIdSession"), DataType::String, ParamDirection::Input);
    params.create(QStringLiteral("vpCursor"), DataType::Cursor, ParamDirection::Output);
    params.setValue(u"vFromOff", fromOff);
    params.setValue(u"vIdSession", QString());
}

// Only the session varies between callers. For session 1235 the request is compared with a stored
// envelope, so a change to the names, types or values here has to be made there too.
void createDepositFlagParams(Params& params, int session)
{
    params.clear();
    params.create(QStringLiteral("viIdSession"), DataType::Integer, ParamDirection::Input);
    params.create(QStringLiteral("viIdTrader"), DataType::Integer, ParamDirection::Input);
    params.create(QStringLiteral("viIdFirm"), DataType::Integer, ParamDirection::Input);
    params.create(QStringLiteral("viShow"), DataType::Integer, ParamDirection::Output);
    params.setValue(u"viIdSession", session);
    params.setValue(u"viIdTrader", 77);
    params.setValue(u"viIdFirm", 2);
}

// The fake exchange compares this text with the one it expects for vsText, so the two must stay
// the same.
const QString awkwardText = QStringLiteral("ООО \"Нива\" & 'Колос' <юг>\r\nвторая строка\n\tконец");

} // namespace

// The fake server is started once for the whole class and reset before each test, while the
// connection is built anew every time. Datasets are locals of the test that uses them.
class TestDataSetService : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_fake { QStringLiteral("datasets-test.json") };
    // Datasets get this as a raw pointer, so they must not outlive it. They are gone by the time
    // init replaces the connection for the next test.
    std::unique_ptr<SoapConnection> m_connection;

    // A dataset on the connection, as the data module has them.
    std::unique_ptr<ClientDataSet> dataSetOn(const QString& provider)
    {
        // The dataset comes back closed and without parameters. The caller fills params() and then
        // calls open() for a provider that returns rows, or execute() for one that only has
        // outputs.
        auto data = std::make_unique<ClientDataSet>();
        data->setRemoteServer(m_connection.get());
        data->setProviderName(provider);
        return data;
    }

    // Expects the whole message to match, not just a part. Any exception other than a SoapError
    // passes through and fails the test. A failed check leaves only this helper, so the caller
    // carries on with its next line.
    void expectFault(const std::function<void()>& call, const QString& text)
    {
        try {
            call();
            QFAIL("the call succeeded");
        } catch (const SoapError& error) {
            QCOMPARE(error.kind(), SoapError::Kind::Fault);
            QCOMPARE(error.message(), text);
        }
    }

private slots:
    // Qt Test calls this once before the first init, so the fake is already started when init asks
    // it for the service address.
    void initTestCase() { m_fake.start(); }

    // The connection as the data module sets it up: the bid-loading address and response inflation.
    void init()
    {
        // Tests switch on compression, script faults and queue replies, so the fake is reset
        // before anything else is set up.
        m_fake.reset();
        platform::Settings::resetToDefaults();
        m_connection = std::make_unique<SoapConnection>();
        m_connection->channel().setUrl(m_fake->serviceUrl(QStringLiteral("Idorv_Loader")));
        // The hook changes the body in place before the answer is parsed. It is installed for
        // every test, including those with plain answers, so it has to leave an uncompressed body
        // as it is.
        m_connection->channel().setAfterReceive([](QByteArray& body) { InflateResponse(body); });
    }

    // Both rows run the same checks, so compression must make no difference to what the caller
    // sees.
    void providerWithRows_data()
    {
        QTest::addColumn<bool>("compress");
        QTest::newRow("plain") << false;
        QTest::newRow("zlib") << true;
    }

    void providerWithRows()
    {
        QFETCH(bool, compress);
        m_fake->scenario().setCompress(compress);
        const auto sessions = dataSetOn(QStringLiteral("sessions_OP"));
        // The parameters go out with the request that open() sends, so they have to be complete
        // before it.
        createSessionsParams(sessions->params(), QString());
        sessions->open();

        QCOMPARE(sessions->recordCount(), 3);
        // After open() the first record is current, so no call to first() is needed. Field names
        // are found in any case: ID_SESSION here and id_session below reach the same field.
        QCOMPARE(sessions->value(u"ID_SESSION"), QVariant(1234));
        QCOMPARE(
            sessions->value(u"name_session").toString(), QStringLiteral("Зерно и продукты его переработки"));
        QCOMPARE(sessions->value(u"price_step"), QVariant(0.5));
        QCOMPARE(sessions->value(u"cur_date"), QVariant(QDateTime(QDate(2026, 12, 17), QTime(9, 0))));
        // A successful locate also moves to the record it found, and the next line reads its
        // price_step from there.
        QVERIFY(sessions->locate(u"id_session_type", 4));
        QVERIFY(sessions->isNull(u"price_step"));
        // Fields are counted from 0, so this is the ninth one. Its size has to come with the
        // answer, since the test declares no fields itself.
        QCOMPARE(sessions->fields().at(8).size, 200);

        // The request is the literal envelope; the dataset service shares the bid-loading address.
        const testsupport::HttpRequest request = m_fake->requests().last();
        QCOMPARE(request.path(), QStringLiteral("/soap/Idorv_Loader"));
        // The quotes are part of the header value. The method name shows which call was made:
        // open() sends AS_GetRecords, and execute() sends AS_Execute.
        QCOMPARE(request.headers.value("SOAPAction"),
            QByteArray("\"urn:AppServerIntf-IAppServerSOAP#AS_GetRecords\""));
        HV_COMPARE_XML(request.body,
            fakeexchange::envelopeFixture(QStringLiteral("IAppServerSOAP"), QStringLiteral("AS_GetRecords"),
                QStringLiteral("request")));

        // The same provider with other parameter values gives other rows.
        sessions->close();
        // The parameters are replaced while the dataset is closed, and the second open() must send
        // the new ones instead of returning the earlier three rows.
        createSessionsParams(sessions->params(), QStringLiteral("YES"));
        sessions->open();
        QCOMPARE(sessions->recordCount(), 1);
        QCOMPARE(sessions->value(u"id_session"), QVariant(1180));
    }

    // The flag depends on the session: 1235 gives 1 and 1234 gives 0, so a value left at a default
    // cannot satisfy both rows.
    void providerWithOutputsOnly_data()
    {
        QTest::addColumn<int>("session");
        QTest::addColumn<int>("show");
        QTest::newRow("deposit session") << 1235 << 1;
        QTest::newRow("other session") << 1234 << 0;
    }

    void providerWithOutputsOnly()
    {
        QFETCH(int, session);
        QFETCH(int, show);
        const auto flag = dataSetOn(QStringLiteral("show_deposit_info_btn_OP"));
        createDepositFlagParams(flag->params(), session);
        flag->execute();
        // The output is written back into the dataset's own parameters. It was created as viShow
        // and is found as VISHOW, so parameter names ignore case too.
        QCOMPARE(flag->params().value(u"VISHOW"), QVariant(show));
        // execute() brings no rows and must not open the dataset.
        QVERIFY(!flag->isActive());

        const testsupport::HttpRequest request = m_fake->requests().last();
        QCOMPARE(request.headers.value("SOAPAction"),
            QByteArray("\"urn:AppServerIntf-IAppServerSOAP#AS_Execute\""));
        // The stored envelope is a literal with one set of parameter values, so it can match only
        // one of the two sessions.
        if (session == 1235)
            HV_COMPARE_XML(request.body,
                fakeexchange::envelopeFixture(QStringLiteral("IAppServerSOAP"), QStringLiteral("AS_Execute"),
                    QStringLiteral("request")));

        // A provider without any inputs. The type and direction given here have to agree with the
        // provider: serverFaults declares the same parameter as an integer and gets a fault.
        const auto deliveries = dataSetOn(QStringLiteral("get_deliv_str_OP"));
        deliveries->params().create(QStringLiteral("vsDeliv"), DataType::String, ParamDirection::Output);
        deliveries->execute();
        QCOMPARE(deliveries->params().value(u"vsDeliv").toString(),
            QStringLiteral("Самовывоз со склада продавца"));
    }

    void providerWithRowsAndOutputs()
    {
        const auto deposit = dataSetOn(QStringLiteral("opGetDepositInfo"));
        // This is a reference to the dataset's parameters and not a copy, so the output can be
        // read through it after open().
        Params& params = deposit->params();
        params.create(QStringLiteral("viIdSession"), DataType::Integer, ParamDirection::Input);
        params.create(QStringLiteral("viIdTrader"), DataType::Integer, ParamDirection::Input);
        params.create(QStringLiteral("viIdFirm"), DataType::Integer, ParamDirection::Input);
        params.create(QStringLiteral("vsIdNaprav"), DataType::String, ParamDirection::Input);
        params.create(QStringLiteral("vsDepositSumMin"), DataType::String, ParamDirection::Output);
        params.create(QStringLiteral("vpCursor"), DataType::Cursor, ParamDirection::Output);
        // Values are set by name, so their order need not follow the order of creation.
        params.setValue(u"viIdTrader", 77);
        params.setValue(u"viIdFirm", 2);
        params.setValue(u"viIdSession", 1235);
        params.setValue(u"vsIdNaprav", QStringLiteral("1"));
        deposit->open();
        QCOMPARE(deposit->recordCount(), 2);
        // The sum is a string parameter and arrives as the server formatted it, with a blank
        // between the thousands and a decimal comma.
        QCOMPARE(params.value(u"vsDepositSumMin").toString(), QStringLiteral("1 500,50"));
        // Moves to the second of the two records, which has a Null deposit next to a filled
        // lock_deposit.
        deposit->last();
        QCOMPARE(deposit->value(u"name_sh").toString(), QStringLiteral("КФХ «Колосок»"));
        QVERIFY(deposit->isNull(u"MIN_DEPOSIT"));
        QCOMPARE(deposit->value(u"lock_deposit"), QVariant(250.0));
    }

    // Null, the empty string, dates, integers at their limits, and text with Cyrillic, quotes,
    // markup characters and line breaks, both ways. The fake answers only when every input arrived
    // exactly as sent.
    void everyValueSurvivesTheTrip()
    {
        // With compression on, the answer also passes through inflation before its values are
        // compared.
        m_fake->scenario().setCompress(true);
        const auto data = dataSetOn(QStringLiteral("odpEveryType"));
        Params& params = data->params();
        params.create(QStringLiteral("vsText"), DataType::String, ParamDirection::Input);
        params.create(QStringLiteral("viNumber"), DataType::Integer, ParamDirection::Input);
        params.create(QStringLiteral("p_DATE"), DataType::Date, ParamDirection::Input);
        params.create(QStringLiteral("vsEmpty"), DataType::String, ParamDirection::Input);
        params.create(QStringLiteral("vpCursor"), DataType::Cursor, ParamDirection::Output);
        params.create(QStringLiteral("VsRetStr"), DataType::String, ParamDirection::Output);
        params.create(QStringLiteral("VNRET"), DataType::Integer, ParamDirection::Output);
        params.create(QStringLiteral("vdWhen"), DataType::Date, ParamDirection::Output);
        params.create(QStringLiteral("vsNothing"), DataType::String, ParamDirection::Output);
        params.setValue(u"vsText", awkwardText);
        params.setValue(u"viNumber", std::numeric_limits<int>::min());
        params.setValue(u"p_DATE", QDate(1899, 12, 30));
        params.setValue(u"vsEmpty", QStringLiteral(""));
        // The output starts with a text so that the Null found after open() must come from the
        // answer. Left unset, it would be invalid from the start and the check would prove
        // nothing.
        params.setValue(u"vsNothing", QStringLiteral("будет заменено"));
        data->open();

        QCOMPARE(params.value(u"VsRetStr").toString(), QStringLiteral("Итого: 3 строки\nвключая \"пустую\""));
        QCOMPARE(params.value(u"VNRET"), QVariant(-1));
        QCOMPARE(params.value(u"vdWhen"), QVariant(QDate(2026, 12, 17)));
        // The answer has replaced the text set above with Null.
        QVERIFY(!params.value(u"vsNothing").isValid());
        QCOMPARE(params.value(u"vsText").toString(), awkwardText); // inputs keep their values

        QCOMPARE(data->recordCount(), 3);
        // The values stand in the order of the provider's fields. The rows hold the upper limits,
        // the lower limits with an empty string, and a record that is Null throughout.
        const QList<Record> expected = {
            { std::numeric_limits<int>::max(),
                QStringLiteral("ОАО \"Зерно\"\r\nг. Минск, ул. 'Полевая' & <склад>"), 1234.5678, true,
                QDate(2024, 2, 29), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 999)) },
            { std::numeric_limits<int>::min(), QStringLiteral(""), -0.1, false, QDate(1, 1, 1),
                QDateTime(QDate(9999, 12, 31), QTime(0, 0)) },
            { QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() },
        };
        // The record count was checked above, so the row index stays within the dataset.
        for (int row = 0; row < 3; ++row) {
            for (int field = 0; field < 6; ++field)
                QCOMPARE(data->valueAt(row, field), expected[row][field]);
        }
        QVERIFY(data->valueAt(1, 1).isValid()); // the empty string is not Null
    }

    // The records column chooses between open() and execute(). The text is the complete message of
    // the fault, as expectFault compares it for equality.
    void serverFaults_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scripted"); // the scenario answers with a fault
        QTest::newRow("unknown provider")
            << "nothing_OP" << true << "Provider not found: nothing_OP" << false;
        // This provider has only outputs, so asking it for rows is the fault, although its
        // parameters are in order.
        QTest::newRow("records of a provider without any")
            << "show_deposit_info_btn_OP" << true << "Provider show_deposit_info_btn_OP returns no records"
            << false;
        // The test creates only vFromOff for this provider, so vIdSession is the one reported.
        QTest::newRow("missing parameter")
            << "sessions_OP" << true << "Parameter \"vIdSession\" not found" << false;
        QTest::newRow("parameter of another type")
            << "get_deliv_str_OP" << false << "Parameter \"vsDeliv\" must be of type string, direction out"
            << false;
        QTest::newRow("parameter of another name")
            << "opGetDepositInfo" << true << "Parameter \"viIdSession\" not found" << false;
        // The call itself is correct here, and without the scripted reply it would succeed.
        QTest::newRow("scripted fault")
            << "show_deposit_info_btn_OP" << false << "ORA-01403: данные не найдены" << true;
    }

    // A fault of the server reaches the caller as the SOAP layer's fault, the dataset stays closed.
    void serverFaults()
    {
        QFETCH(QString, provider);
        QFETCH(bool, records);
        QFETCH(QString, text);
        QFETCH(bool, scripted);
        const auto data = dataSetOn(provider);
        // Only the first branch creates a complete set of parameters; the others are wrong in the
        // one way their row describes. The unknown provider gets none at all.
        if (provider == u"show_deposit_info_btn_OP")
            createDepositFlagParams(data->params(), 1234);
        else if (provider == u"get_deliv_str_OP")
            data->params().create(QStringLiteral("vsDeliv"), DataType::Integer, ParamDirection::Output);
        else if (provider == u"opGetDepositInfo")
            data->params().create(QStringLiteral("viSession"), DataType::Integer, ParamDirection::Input);
        else if (provider == u"sessions_OP")
            data->params().create(QStringLiteral("vFromOff"), DataType::String, ParamDirection::Input);
        // The scripted reply is put ahead of the provider's normal answer and has to be in place
        // before the call below.
        if (scripted)
            m_fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"), provider,
                QJsonObject { { "fault",
                    QJsonObject {
                        { "kind", "soapFault" }, { "string", "ORA-01403: данные не найдены" } } } });
        // Capturing by reference is sound because expectFault runs the function before it returns.
        if (records)
            expectFault([&] { data->open(); }, text);
        else
            expectFault([&] { data->execute(); }, text);
        QVERIFY(!data->isActive());
    }

    // All the parameters the provider needs are present, so the additional one is the only reason
    // for the fault.
    void unknownParameterIsAFault()
    {
        const auto flag = dataSetOn(QStringLiteral("show_deposit_info_btn_OP"));
        createDepositFlagParams(flag->params(), 1234);
        flag->params().create(QStringLiteral("vsExtra"), DataType::String, ParamDirection::Input);
        expectFault([&] { flag->execute(); }, QStringLiteral("Unknown parameter \"vsExtra\""));
    }

    // Each row spoils one of the two packets in the answer and leaves the other well formed, so
    // the message can be traced to one cause. The text is a part of that message.
    void malformedAnswers_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("text");
        const QString noParams = QStringLiteral(
            "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/><PARAMS/></METADATA><ROWDATA/></DATAPACKET>");
        QTest::newRow("records not a packet") << "<DATAPACKET Version=\"2.0\"><METADATA>" << noParams
                                              << "Provider \"sessions_OP\": Malformed data packet at line 1";
        QTest::newRow("undeclared field in a row")
            << "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/><PARAMS/></METADATA><ROWDATA><ROW "
               "x=\"1\"/></ROWDATA></DATAPACKET>"
            << noParams << "undeclared field \"x\"";
        // A null string makes the test leave the records out of the answer altogether.
        QTest::newRow("no records") << QString() << noParams
                                    << "Provider \"sessions_OP\": the answer has no records";
        QTest::newRow("parameter that was not sent")
            << noParams
            << "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/><PARAMS><PARAM name=\"vsOther\" "
               "fieldtype=\"string\" "
               "direction=\"out\" value=\"x\"/></PARAMS></METADATA><ROWDATA/></DATAPACKET>"
            << "returned the parameter \"vsOther\" that was not sent as such";
        // The name was sent, but as a cursor. The name alone is not enough: the type has to agree
        // as well.
        QTest::newRow("output of another type")
            << noParams
            << "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/><PARAMS><PARAM name=\"vpCursor\" "
               "fieldtype=\"string\" "
               "direction=\"out\"/></PARAMS></METADATA><ROWDATA/></DATAPACKET>"
            << "returned the parameter \"vpCursor\" that was not sent as such";
    }

    // An answer whose packets cannot be read, or whose parameters do not agree with those sent, is a
    // dataset error naming the provider.
    void malformedAnswers()
    {
        QFETCH(QString, records);
        QFETCH(QString, params);
        QFETCH(QString, text);
        QList<soap::SoapPart> parts;
        // Only a null string drops this part; an empty one would still be sent as an empty value.
        if (!records.isNull())
            parts.append({ QStringLiteral("return"), soap::SoapValue::fromString(records) });
        parts.append({ QStringLiteral("Params"), soap::SoapValue::fromString(params) });
        // The reply is queued before open(), which sends the request and reads the answer in one
        // call.
        m_fake->enqueueReply(testsupport::HttpReply::ok(
            soap::writeResponse({ appserver::nameSpace(), QStringLiteral("AS_GetRecords") }, parts),
            "text/xml; charset=utf-8"));
        const auto sessions = dataSetOn(QStringLiteral("sessions_OP"));
        createSessionsParams(sessions->params(), QString());
        // The SOAP answer itself is in order and only its content is wrong, so a DataSetError is
        // expected. A SoapError would not be caught here and would fail the test.
        try {
            sessions->open();
            QFAIL("the answer was accepted");
        } catch (const DataSetError& error) {
            QVERIFY2(error.message().contains(text), qPrintable(error.message()));
        }
        // A failed open() must leave the dataset closed.
        QVERIFY(!sessions->isActive());
    }

    // The answer is well formed but its parameter list is empty, although viShow was sent as an
    // output. The call has to throw, or the caller would take the old value of viShow for the
    // server's answer.
    void outputThatDidNotReturn()
    {
        m_fake->enqueueReply(testsupport::HttpReply::ok(
            soap::writeResponse({ appserver::nameSpace(), QStringLiteral("AS_Execute") },
                { { QStringLiteral("Params"),
                    soap::SoapValue::fromString(
                        QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/>"
                                       "<PARAMS/></METADATA><ROWDATA/></DATAPACKET>")) } }),
            "text/xml; charset=utf-8"));
        const auto flag = dataSetOn(QStringLiteral("show_deposit_info_btn_OP"));
        createDepositFlagParams(flag->params(), 1235);
        QVERIFY_THROWS_EXCEPTION(DataSetError, flag->execute());
    }
};

HV_TEST_MAIN(TestDataSetService)
#include "tst_datasetservice.moc"
