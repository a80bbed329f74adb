// The fake exchange's side of the wire: its answers to literal request envelopes are the literal
// answer envelopes, in every form it can send them, and it refuses what a real exchange refuses.
#include "support/TestMain.h"

#include "FakeExchange.h"
#include "LoaderService.h"

#include "soap/CompressHelper.h"
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapError.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using fakeexchange::FakeExchange;
using fakeexchange::Scenario;

namespace {

const QString loaderNamespace = QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader");

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(HV_TEST_DATA_DIR "/exchange/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray loaderRequest(const QString& operation)
{
    return fixture(QStringLiteral("Idorv_Loader/%1.request.xml").arg(operation));
}

QByteArray loaderResponse(const QString& operation)
{
    return fixture(QStringLiteral("Idorv_Loader/%1.response.xml").arg(operation));
}

struct Answer {
    int status = 0;
    QByteArray body;
};

// One POST as any SOAP client sends it.
Answer post(const QUrl& url, const QByteArray& body, const QByteArray& soapAction)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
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
        return Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/loader-test.json"));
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
        QCOMPARE(QString::fromUtf8(body), QString::fromUtf8(loaderResponse(operation)));

        QCOMPARE(exchange.calls().count(), 1);
        const fakeexchange::RecordedCall call = exchange.calls().last();
        QCOMPARE(call.service, QStringLiteral("Idorv_Loader"));
        QCOMPARE(call.operation, operation);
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
