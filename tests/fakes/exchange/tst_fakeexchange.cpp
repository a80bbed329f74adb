// The fake exchange's side of the wire: its answers to literal request envelopes are the literal
// answer envelopes, in every form it can send them, and it refuses what a real exchange refuses.
#include "support/TestMain.h"
#include "support/XmlCompare.h"

#include "FakeExchange.h"
#include "Fixtures.h"
#include "LoaderService.h"

#include "support/TempFolder.h"
#include "support/TestPki.h"

#include "soap/CompressHelper.h"
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapError.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>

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

struct Answer {
    int status = 0;
    QByteArray body;
};

// One POST as any SOAP client sends it; over HTTPS the server must chain to `ca`.
Answer post(const QUrl& url, const QByteArray& body, const QByteArray& soapAction,
    const QList<QSslCertificate>& ca = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!ca.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(ca);
        request.setSslConfiguration(tls);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + soapAction + '"');
    QNetworkReply* reply = manager.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        qFatal("the fake exchange did not answer");
    Answer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
    reply->deleteLater();
    return answer;
}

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

        const Answer answer = post(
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
        const Answer answer = post(exchange.serviceUrl(QStringLiteral("Idorv_Loader")),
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
        post(exchange.serviceUrl(QStringLiteral("Idorv_Loader")), loaderRequest(QStringLiteral("WriteLot")),
            action(QStringLiteral("WriteLot")));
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
        const Answer answer = post(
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
        const Answer answer = post(exchange.url(path), loaderRequest(QStringLiteral("WriteLot")), soapAction);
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

        const Answer answer = post(QUrl(QStringLiteral("https://127.0.0.1:%1/soap/Idorv_Loader").arg(port)),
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

        const Answer first = post(url, request, action(QStringLiteral("GetNsiData")));
        QVERIFY(first.body.startsWith("\xEF\xBB\xBF<?xml"));
        QCOMPARE(
            soap::readEnvelope(first.body.mid(3)).returnValue().toStringList(), QStringList({ "Один", "1" }));

        const Answer second = post(url, request, action(QStringLiteral("GetNsiData")));
        QCOMPARE(second.body, loaderResponse(QStringLiteral("GetNsiData")));

        QVERIFY(Scenario::matches(QJsonDocument::fromJson(R"({"DataArr": ["59", ""]})").object(),
            { { QStringLiteral("DataArr"), QStringList({ "1", "x", "59", "" }) } }));
        QVERIFY(!Scenario::matches(QJsonDocument::fromJson(R"({"DataArr": ["x", ""]})").object(),
            { { QStringLiteral("DataArr"), QStringList({ "1", "x", "59", "" }) } }));
    }
};

HV_TEST_MAIN(TestFakeExchange)
#include "tst_fakeexchange.moc"
