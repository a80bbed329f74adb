// The fake exchange's side of the wire: its answers to literal request envelopes are the literal
// answer envelopes, in every form it can send them, and it refuses what a real exchange refuses.
#include "support/TestMain.h"
#include "support/XmlCompare.h"

#include "DataSetService.h"
#include "FakeExchange.h"
#include "Fixtures.h"
#include "LoaderService.h"
#include "ServiceContract.h"
#include "SoapPost.h"

#include "support/TempFolder.h"
#include "support/TestPki.h"

#include "soap/CompressHelper.h"
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapError.h"

#include <QJsonDocument>
#include <QProcess>

using fakeexchange::FakeExchange;
using fakeexchange::Scenario;

namespace {

const QString loaderNamespace = QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader");

QByteArray loaderRequest(const QString& operation)
{
    return fakeexchange::envelopeFixture(
        QStringLiteral("Idorv_Loader"), operation, QStringLiteral("request"));
}

QByteArray loaderResponse(const QString& operation)
{
    return fakeexchange::envelopeFixture(
        QStringLiteral("Idorv_Loader"), operation, QStringLiteral("response"));
}

using Answer = fakeexchange::PostAnswer;
using fakeexchange::postSoap;

QByteArray action(const QString& operation)
{
    return (loaderNamespace + u'#' + operation).toUtf8();
}

} // namespace

class TestFakeExchange : public QObject {
    Q_OBJECT

private:
    Scenario loaderScenario()
    {
        return Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("loader-test.json")));
    }

private slots:
    void answersEveryLoaderOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("compress");
        for (const char* op : { "GetNsiData", "GetNsiData1", "GetNsiData2", "WriteLot", "GetViewBidCount",
                 "GetViewBidCountN", "getPriceQuota" }) {
            QTest::addRow("%s plain", op) << QString::fromLatin1(op) << false;
            QTest::addRow("%s zlib", op) << QString::fromLatin1(op) << true;
        }
    }

    void answersEveryLoaderOperation()
    {
        QFETCH(QString, operation);
        QFETCH(bool, compress);
        FakeExchange exchange(loaderScenario());
        exchange.scenario().setCompress(compress);
        exchange.start();

        const Answer answer = postSoap(
            exchange.serviceUrl(QStringLiteral("Idorv_Loader")), loaderRequest(operation), action(operation));
        QCOMPARE(answer.status, 200);
        QByteArray body = answer.body;
        QCOMPARE(body.startsWith("<?xml"), !compress);
        InflateResponse(body);
        HV_COMPARE_XML(body, loaderResponse(operation));

        QCOMPARE(exchange.calls().count(), 1);
        const fakeexchange::RecordedCall call = exchange.calls().last();
        QCOMPARE(call.service, QStringLiteral("Idorv_Loader"));
        QCOMPARE(call.operation, operation);
    }

    // The dataset service at the bid-loading address: the providers' answers as literal envelopes.
    void answersDataSetProviders_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("records") << QStringLiteral("AS_GetRecords");
        QTest::newRow("execute") << QStringLiteral("AS_Execute");
    }

    void answersDataSetProviders()
    {
        QFETCH(QString, operation);
        FakeExchange exchange(
            Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("datasets-test.json"))));
        exchange.start();
        const QString service = QStringLiteral("IAppServerSOAP");
        const Answer answer = postSoap(exchange.serviceUrl(QStringLiteral("Idorv_Loader")),
            fakeexchange::envelopeFixture(service, operation, QStringLiteral("request")),
            "urn:AppServerIntf-IAppServerSOAP#" + operation.toUtf8());
        QCOMPARE(answer.status, 200);
        HV_COMPARE_XML(
            answer.body, fakeexchange::envelopeFixture(service, operation, QStringLiteral("response")));
        QCOMPARE(exchange.calls().last().service, service);
    }

    void recordsArraysAndScalars()
    {
        FakeExchange exchange(loaderScenario());
        exchange.start();
        postSoap(exchange.serviceUrl(QStringLiteral("Idorv_Loader")),
            loaderRequest(QStringLiteral("WriteLot")), action(QStringLiteral("WriteLot")));
        const QVariantMap params = exchange.calls().last().params;
        QCOMPARE(params.value(QStringLiteral("iGoodsNumber")).toString(), QStringLiteral("1"));
        QCOMPARE(params.value(QStringLiteral("DataArr")).toStringList(),
            QStringList({ "1", "Пшеница продовольственная 3 класса", "59", "1" }));
        QCOMPARE(params.value(QStringLiteral("usl_post_arr")).toStringList().size(), 13);
        QCOMPARE(params.value(QStringLiteral("cargo_arr")).toStringList().at(1),
            QStringLiteral("ОАО \"Хлебозавод\""));
        QCOMPARE(params.value(QStringLiteral("sSessionKey")).toString(), QStringLiteral("TEST-KEY-77"));
    }

    // A lot sent with a key the exchange never issued is refused before any scripted reply.
    void refusesLotWithUnknownSessionKey()
    {
        FakeExchange exchange(loaderScenario());
        exchange.start();
        QByteArray request = loaderRequest(QStringLiteral("WriteLot"));
        request.replace("TEST-KEY-77", "FORGED-KEY");
        const Answer answer = postSoap(
            exchange.serviceUrl(QStringLiteral("Idorv_Loader")), request, action(QStringLiteral("WriteLot")));
        QCOMPARE(answer.status, 200);
        const soap::SoapMessage message = soap::readEnvelope(answer.body);
        QCOMPARE(message.returnValue().toBool(), false);
        QCOMPARE(message.part(u"ErrorMes").toString(), fakeexchange::unknownSessionKeyText());
    }

    void refusesWhatIsNotACallOfTheService_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("soapAction");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("faultText");
        QTest::newRow("unknown service")
            << "/soap/INoSuchService" << action(QStringLiteral("WriteLot")) << 404 << QString();
        QTest::newRow("action names another operation")
            << "/soap/Idorv_Loader" << action(QStringLiteral("GetNsiData")) << 500
            << QStringLiteral("does not name WriteLot");
        QTest::newRow("base path before /soap/") << "/scripts/dorv.dll/soap/Idorv_Loader"
                                                 << action(QStringLiteral("WriteLot")) << 200 << QString();
    }

    void refusesWhatIsNotACallOfTheService()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, soapAction);
        QFETCH(int, status);
        QFETCH(QString, faultText);
        FakeExchange exchange(loaderScenario());
        exchange.start();
        const Answer answer
            = postSoap(exchange.url(path), loaderRequest(QStringLiteral("WriteLot")), soapAction);
        QCOMPARE(answer.status, status);
        if (!faultText.isEmpty()) {
            try {
                soap::readEnvelope(answer.body, answer.status);
                QFAIL("no fault");
            } catch (const soap::SoapError& e) {
                QVERIFY2(e.message().contains(faultText), qPrintable(e.message()));
            }
        }
    }

    // Requests the exchange's contract refuses, each answered with a client fault naming what is
    // wrong, though every operation has a catch-all scripted reply: a literal request of each kind
    // of operation (scalars only, arrays, structs by reference, no parts, the dataset service)
    // with one fault put in.
    void refusesRequestsOutsideTheContract_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("faultText");
        auto row = [](const char* name, const QString& service, const QString& operation,
                       const QByteArray& from, const QByteArray& to, const QString& faultText) {
            QByteArray request = fakeexchange::envelopeFixture(service, operation, QStringLiteral("request"));
            QVERIFY2(request.contains(from), name);
            request.replace(from, to);
            QTest::newRow(name) << service << operation << request << faultText;
        };
        const QString loader = QStringLiteral("Idorv_Loader");
        const QString writeLot = QStringLiteral("WriteLot");
        const QByteArray key = R"(<sSessionKey xsi:type="xsd:string">TEST-KEY-77</sSessionKey>)";
        row("misnamed part", loader, writeLot, key,
            R"(<sSessionkey xsi:type="xsd:string">TEST-KEY-77</sSessionkey>)",
            R"(part "sSessionkey" is misnamed: part "sSessionKey" is expected in its place)");
        row("missing part", loader, writeLot, key, "", R"(part "sSessionKey" is missing)");
        row("missing var part", loader, writeLot, R"(<StrGZ xsi:type="xsd:string"></StrGZ>)", "",
            R"(var part "StrGZ" is missing)");
        row("extra part", loader, writeLot, "</NS1:WriteLot>", "<iExtra>1</iExtra></NS1:WriteLot>",
            R"(part "iExtra" is not declared)");
        row("out part sent", QStringLiteral("IZOKRInfo"), QStringLiteral("GetNotices"), "</NS1:GetNotices>",
            "<Response></Response></NS1:GetNotices>", R"(out part "Response" is sent in the request)");
        row("part sent twice", loader, writeLot, key, key + key, R"(part "sSessionKey" is sent twice)");
        row("parts out of order", loader, writeLot,
            "<iBidType xsi:type=\"xsd:int\">6</iBidType>\n   <iIdTypeMarket "
            "xsi:type=\"xsd:int\">0</iIdTypeMarket>",
            "<iIdTypeMarket xsi:type=\"xsd:int\">0</iIdTypeMarket><iBidType "
            "xsi:type=\"xsd:int\">6</iBidType>",
            R"(part "iIdTypeMarket" is out of order: part "iBidType" comes first)");
        row("scalar of another xsi:type", loader, writeLot, R"(<iBidType xsi:type="xsd:int">)",
            R"(<iBidType xsi:type="xsd:string">)", R"(part "iBidType" must be xsd:int, not xsd:string)");
        row("untyped text not of the type", loader, writeLot, R"(<iGoodsNumber xsi:type="xsd:int">1<)",
            "<iGoodsNumber>один<", R"(part "iGoodsNumber" must be xsd:int: "один" is not one)");
        row("array for a scalar", loader, writeLot, key,
            R"(<sSessionKey SOAP-ENC:arrayType="xsd:string[1]"><item>K</item></sSessionKey>)",
            R"(part "sSessionKey" must be xsd:string, not an array)");
        row("array of another item type", loader, writeLot, R"(SOAP-ENC:arrayType="xsd:string[4]")",
            R"(SOAP-ENC:arrayType="xsd:int[4]")",
            R"(part "DataArr" must be an array of xsd:string, not an array of int)");
        row("struct for an array item", loader, QStringLiteral("GetNsiData2"), "<item>59</item>",
            "<item><code>59</code></item>", R"(item 3 of part "DataArr" must be xsd:string, not item)");
        row("double not a number", loader, QStringLiteral("getPriceQuota"),
            R"(<vfQuota xsi:type="xsd:double">0</vfQuota>)",
            R"(<vfQuota xsi:type="xsd:double">1,5</vfQuota>)",
            R"(var part "vfQuota" must be xsd:double: "1,5" is not one)");

        const QString login = QStringLiteral("ILoginSRV");
        const QString byPassword = QStringLiteral("LoginByPassword");
        row("misnamed member", login, byPassword, R"(<Login xi:type="xs:string">broker</Login>)",
            R"(<UserName xi:type="xs:string">broker</UserName>)",
            R"(member "AuthorisationData.UserName" is misnamed: member "AuthorisationData.Login" is expected)");
        row("missing member", login, byPassword, R"(<IDRole xi:type="xs:int">0</IDRole>)", "",
            R"(member "AuthorizedUserData.IDRole" is missing)");
        row("member of another type", login, byPassword, R"(<IDFirm xi:type="xs:int">0</IDFirm>)",
            R"(<IDFirm xi:type="xs:double">0</IDFirm>)",
            R"(member "AuthorizedUserData.IDFirm" must be xsd:int, not xsd:double)");
        row("struct of another class", login, byPassword, R"(xi:type="lc:TAuthorisationData")",
            R"(xi:type="lc:TAuthorisationDataEDS")",
            R"(part "AuthorisationData" must be TAuthorisationData, not TAuthorisationDataEDS)");
        row("text for a struct", login, byPassword, R"(<AuthorisationData href="#1"/>)",
            R"(<AuthorisationData xi:type="xs:string">broker</AuthorisationData>)",
            R"(part "AuthorisationData" must be TAuthorisationData, not xsd:string)");
        row("missing var struct", login, byPassword, R"(<AuthorizedUserData href="#2"/>)", "",
            R"(var part "AuthorizedUserData" is missing)");

        const QString datasets = fakeexchange::dataSetService().name;
        row("dataset part in another letter case", datasets, QStringLiteral("AS_Execute"), "ProviderName",
            "providerName", R"(part "providerName" is misnamed: part "ProviderName" is expected)");
        row("dataset var part missing", datasets, QStringLiteral("AS_GetRecords"), "Params", "Param",
            R"(part "Param" is misnamed: var part "Params" is expected)");

        QTest::newRow("part of an operation without parts")
            << login << QStringLiteral("GetServerDateTime")
            << QByteArray(
                   R"(<?xml version="1.0"?><e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/">)"
                   R"(<e:Body><o:GetServerDateTime xmlns:o="urn:LoginIntf-ILogin"><When>now</When>)"
                   R"(</o:GetServerDateTime></e:Body></e:Envelope>)")
            << R"(part "When" is not declared)";
        QTest::newRow("unknown operation")
            << loader << QStringLiteral("WriteLots")
            << fakeexchange::envelopeFixture(loader, writeLot, QStringLiteral("request"))
                   .replace("WriteLot", "WriteLots")
            << "No operation WriteLots in namespace urn:dorv_LoaderIntf-Idorv_Loader";
    }

    void refusesRequestsOutsideTheContract()
    {
        QFETCH(QString, service);
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(QString, faultText);
        FakeExchange exchange(
            Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("wire-test.json"))));
        exchange.start();
        const bool datasets = service == fakeexchange::dataSetService().name;
        const fakeexchange::ServiceSpec* contract
            = datasets ? &fakeexchange::dataSetService() : fakeexchange::findService(service);
        QVERIFY(contract);
        const Answer answer
            = postSoap(exchange.serviceUrl(datasets ? QStringLiteral("Idorv_Loader") : service), request,
                (contract->nameSpace + u'#' + operation).toUtf8());
        QCOMPARE(answer.status, 500);
        try {
            soap::readEnvelope(answer.body, answer.status);
            QFAIL("no fault");
        } catch (const soap::SoapError& e) {
            QCOMPARE(e.kind(), soap::SoapError::Kind::Fault);
            QCOMPARE(e.faultCode(), QStringLiteral("SOAP-ENV:Client"));
            QVERIFY2(e.message().contains(faultText), qPrintable(e.message()));
        }
    }

    // The program scripts/run starts: it reports its free port first and serves HTTPS with the
    // given certificate, compressed when asked.
    void programServesHttpsCompressed()
    {
        const testsupport::TestCa ca(QStringLiteral("Fake exchange test CA"));
        const testsupport::TestCertificate server = ca.issue(testsupport::CertificateSpec::tlsServer());
        const testsupport::TempFolder folder;
        const QString certificate = folder.write(QStringLiteral("server.pem"), server.pem());
        const QString key = folder.write(QStringLiteral("server.key"), server.key().privatePem());

        QProcess program;
        program.start(QStringLiteral(HV_TEST_BIN_DIR "/fake-exchange"),
            { QStringLiteral("--scenario"), fakeexchange::scenarioPath(QStringLiteral("loader-test.json")),
                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls"), certificate, key,
                QStringLiteral("--compress") });
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine() || program.state() == QProcess::NotRunning, 10000);
        bool ok = false;
        const int port = program.readLine().trimmed().toInt(&ok);
        QVERIFY2(ok && port > 0, program.readAllStandardError().constData());

        const Answer answer
            = postSoap(QUrl(QStringLiteral("https://127.0.0.1:%1/soap/Idorv_Loader").arg(port)),
                loaderRequest(QStringLiteral("WriteLot")), action(QStringLiteral("WriteLot")),
                { ca.certificate().toQSslCertificate() });
        program.terminate();
        program.waitForFinished();
        QCOMPARE(answer.status, 200);
        QByteArray body = answer.body;
        QVERIFY(!body.startsWith("<?xml"));
        InflateResponse(body);
        HV_COMPARE_XML(body, loaderResponse(QStringLiteral("WriteLot")));
    }

    void programRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no scenario") << QStringList();
        QTest::newRow("missing scenario file") << QStringList({ "--scenario", "/nonexistent/scenario.json" });
        QTest::newRow("bad port") << QStringList(
            { "--scenario", HV_TEST_DATA_DIR "/exchange/demo.json", "--port", "x" });
        QTest::newRow("tls without key")
            << QStringList({ "--scenario", HV_TEST_DATA_DIR "/exchange/demo.json", "--tls", "c" });
    }

    void programRefusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QProcess program;
        program.start(QStringLiteral(HV_TEST_BIN_DIR "/fake-exchange"), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardOutput().isEmpty());
        QVERIFY(program.readAllStandardError().startsWith("fake-exchange: "));
    }

    // Scripted replies: "once" is used up, "form" shapes one answer, "when" matches runs of array items.
    void scriptedReplies()
    {
        FakeExchange exchange(loaderScenario());
        exchange.scenario().prependReply(QStringLiteral("Idorv_Loader"), QStringLiteral("GetNsiData"),
            QJsonDocument::fromJson(R"({"once": true, "form": "bom", "return": ["Один", "1"]})").object());
        exchange.start();
        const QUrl url = exchange.serviceUrl(QStringLiteral("Idorv_Loader"));
        const QByteArray request = loaderRequest(QStringLiteral("GetNsiData"));

        const Answer first = postSoap(url, request, action(QStringLiteral("GetNsiData")));
        QVERIFY(first.body.startsWith("\xEF\xBB\xBF<?xml"));
        QCOMPARE(
            soap::readEnvelope(first.body.mid(3)).returnValue().toStringList(), QStringList({ "Один", "1" }));

        const Answer second = postSoap(url, request, action(QStringLiteral("GetNsiData")));
        QCOMPARE(second.body, loaderResponse(QStringLiteral("GetNsiData")));

        QVERIFY(Scenario::matches(QJsonDocument::fromJson(R"({"DataArr": ["59", ""]})").object(),
            { { QStringLiteral("DataArr"), QStringList({ "1", "x", "59", "" }) } }));
        QVERIFY(!Scenario::matches(QJsonDocument::fromJson(R"({"DataArr": ["x", ""]})").object(),
            { { QStringLiteral("DataArr"), QStringList({ "1", "x", "59", "" }) } }));
    }
};

HV_TEST_MAIN(TestFakeExchange)
#include "tst_fakeexchange.moc"
