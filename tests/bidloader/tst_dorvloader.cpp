// The bid-loading service client against the fake exchange: every operation over HTTP and HTTPS,
// plain and compressed, with the request compared to the literal envelope and the answer read back;
// and every kind of failure the exchange or the network can cause.
#include "support/TestMain.h"
#include "support/TestPki.h"
#include "support/XmlCompare.h"

#include "LoaderCalls.h"

#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "fakes/exchange/LoaderService.h"
#include "platform/Settings.h"
#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapError.h"

#include <QJsonDocument>

#include <memory>

using fakeexchange::FakeExchange;
using soap::SoapError;

namespace {

// Text that doesn't parse gives a null document, whose object() is empty, so a typo in a literal
// shows up as an empty reply and not as a parse error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Two fake exchanges, one plain and one with TLS, run for the whole class and are reset before
// each test. A test scripts the answer in the fake's scenario, builds its own channel with
// channelTo, calls through an Idorv_Loader on that channel, then checks the values read back, the
// recorded request or the error thrown. The loader is declared after the channel, so it is
// destroyed first.
class TestDorvLoader : public QObject {
    Q_OBJECT

    testsupport::TestCa m_ca { QStringLiteral("Harvella test CA") };
    fakeexchange::ExchangeFixture m_http { QStringLiteral("loader-test.json") };
    fakeexchange::ExchangeFixture m_https { QStringLiteral("loader-test.json") };

    // The channel as the data module sets it up: the service address and response inflation.
    std::unique_ptr<soap::SoapChannel> channelTo(const FakeExchange& exchange)
    {
        auto channel = std::make_unique<soap::SoapChannel>();
        channel->setUrl(exchange.serviceUrl(QStringLiteral("Idorv_Loader")));
        // The hook is installed whether or not the scenario compresses, so plain answers pass
        // through InflateResponse too.
        channel->setAfterReceive([](QByteArray& body) { InflateResponse(body); });
        // The TLS exchange's certificate is issued by this same CA. Without it here the HTTPS rows
        // would have no ground to accept the server.
        channel->addCaCertificates(m_ca.certificate().pem());
        return channel;
    }

    // Both fixtures must have been started by initTestCase before this is used.
    FakeExchange& exchange(bool tls) { return tls ? *m_https : *m_http; }

private slots:
    void initTestCase()
    {
        m_http.start();
        m_https.startWithTls(m_ca.issue(testsupport::CertificateSpec::tlsServer()).tlsIdentity());
    }

    // QtTest runs this before each data row as well as each plain test, so replies, recorded
    // requests and settings don't carry over from one row to the next.
    void init()
    {
        m_http.reset();
        m_https.reset();
        // Undoes the 500 ms time-out that faults() sets. Done here and not at the end of that
        // test, because a failed QCOMPARE returns early.
        platform::Settings::resetToDefaults();
    }

    void operation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("compress");
        // Each operation gives four rows, tagged for example "WriteLot http plain" to "WriteLot
        // https zlib", so a failing combination can be run alone by its tag.
        for (const LoaderCall& call : loaderCalls()) {
            for (bool tls : { false, true }) {
                for (bool compress : { false, true })
                    QTest::addRow("%s %s %s", qPrintable(call.operation), tls ? "https" : "http",
                        compress ? "zlib" : "plain")
                        << call.operation << tls << compress;
            }
        }
    }

    // The request is the literal envelope with the operation's SOAP action, and the client reads
    // back the result and every var parameter.
    void operation()
    {
        QFETCH(QString, operation);
        QFETCH(bool, tls);
        QFETCH(bool, compress);
        FakeExchange& fake = exchange(tls);
        fake.scenario().setCompress(compress);
        const auto channel = channelTo(fake);
        Idorv_Loader loader(*channel);

        const LoaderCall& call = loaderCall(operation);
        QCOMPARE(call.run(loader), call.expected);

        // Exactly one request per call: a silent retry, or a request left from an earlier row,
        // would change the count.
        QCOMPARE(fake.requests().count(), 1);
        const testsupport::HttpRequest request = fake.requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), QStringLiteral("/soap/Idorv_Loader"));
        QCOMPARE(request.headers.value("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        // The double quotes are part of the header's value. For WriteLot it reads
        // "urn:dorv_LoaderIntf-Idorv_Loader#WriteLot", quotes included.
        QCOMPARE(request.headers.value("SOAPAction"),
            QByteArray("\"urn:dorv_LoaderIntf-Idorv_Loader#") + operation.toUtf8() + '"');
        // Checked in the zlib rows too: setCompress may change the answer but must not change what
        // the client sends.
        QVERIFY2(!request.headers.contains("Content-Encoding"), "requests are never compressed");
        HV_COMPARE_XML(request.body,
            fakeexchange::envelopeFixture(
                QStringLiteral("Idorv_Loader"), operation, QStringLiteral("request")));
    }

    // Status 0 stands for a call that ended without a usable HTTP answer. An empty text means the
    // message isn't compared, only the kind and the status.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        using K = SoapError::Kind;
        QTest::newRow("HTTP 500") << QByteArray(
            R"({"fault": {"kind": "http", "status": 500, "string": "Internal"}})")
                                  << int(K::Http) << 500 << QString();
        QTest::newRow("HTTP 404") << QByteArray(R"({"fault": {"kind": "http", "status": 404}})")
                                  << int(K::Http) << 404 << QString();
        // Carries the same status 500 as the first row, so the kind alone tells a SOAP fault from
        // a plain HTTP error, and the message must be the fault string with its Cyrillic intact.
        QTest::newRow("SOAP fault") << QByteArray(
            R"({"fault": {"kind": "soapFault", "string": "ORA-20001: лот закрыт", "detail": "EOracleError"}})")
                                    << int(K::Fault) << 500 << QStringLiteral("ORA-20001: лот закрыт");
        QTest::newRow("reset") << QByteArray(R"({"fault": {"kind": "reset"}})") << int(K::Reset) << 0
                               << QString::fromLatin1(soap::transportText::reset);
        // An answer cut off after 60 bytes must look to the caller just like a reset connection:
        // same kind, status and text.
        QTest::newRow("truncated") << QByteArray(R"({"fault": {"kind": "truncate", "bytes": 60}})")
                                   << int(K::Reset) << 0 << QString::fromLatin1(soap::transportText::reset);
        // HTTP itself succeeded, hence status 200; the failure lies in reading the body.
        QTest::newRow("malformed") << QByteArray(R"({"fault": {"kind": "malformed"}})") << int(K::Response)
                                   << 200 << QString();
        QTest::newRow("corrupt zlib") << QByteArray(R"({"form": "zlib", "fault": {"kind": "malformed"}})")
                                      << int(K::Response) << 200 << QString();
        // The 3000 ms delay is measured against the 500 ms time-out that faults() sets.
        QTest::newRow("delay past the time-out")
            << QByteArray(R"({"fault": {"kind": "delay", "ms": 3000}})") << int(K::Timeout) << 0
            << QString::fromLatin1(soap::transportText::timeout);
    }

    // Every failure reaches the caller as a SoapError of its kind.
    void faults()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, text);
        // Short enough that the delayed row ends quickly, yet well below its 3000 ms.
        platform::Settings::set(platform::Setting::SoapTimeoutMs, 500);
        m_http->scenario().prependReply(QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"),
            QJsonDocument::fromJson(reply).object());
        const auto channel = channelTo(*m_http);
        Idorv_Loader loader(*channel);
        try {
            loaderCall(QStringLiteral("WriteLot")).run(loader);
            // Without this a call that returned normally would pass, as the comparisons all sit in
            // the catch block. An exception of another type isn't caught here and fails the test
            // as well.
            QFAIL("the call did not fail");
        } catch (const SoapError& e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(e.httpStatus(), status);
            if (!text.isEmpty())
                QCOMPARE(e.message(), text);
        }
    }

    // A delay shorter than the time-out only makes the answer late.
    void delayedAnswerArrives()
    {
        // The word in StrGZ marks this reply, so the comparison proves that the late answer itself
        // was read. init() has put the time-out back to its default.
        m_http->scenario().prependReply(QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"),
            json(R"({"fault": {"kind": "delay", "ms": 300}, "return": true,
                                                 "out": {"ErrorMes": "", "StrGZ": "поздно"}})"));
        const auto channel = channelTo(*m_http);
        Idorv_Loader loader(*channel);
        QCOMPARE(loaderCall(QStringLiteral("WriteLot")).run(loader).value("StrGZ").toString(),
            QStringLiteral("поздно"));
    }

    // Refused lots: a key the exchange never issued, and a lot the exchange rejects.
    void refusedLots_data()
    {
        QTest::addColumn<QString>("sessionKey");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("errorMes");
        QTest::newRow("unknown session key")
            << "FORGED"
            << "Пшеница продовольственная 3 класса" << false << fakeexchange::unknownSessionKeyText();
        QTest::newRow("empty session key")
            << ""
            << "Пшеница продовольственная 3 класса" << false << fakeexchange::unknownSessionKeyText();
        // The result and the message are independent: this row gives false with no text, the next
        // gives true with a text. A caller can't infer one from the other.
        QTest::newRow("refused lot") << "TEST-KEY-77"
                                     << "Рожь" << false << "";
        QTest::newRow("accepted with a message")
            << "TEST-KEY-77"
            << "Ячмень пивоваренный" << true << "Лот не принят: цена ниже минимально допустимой.";
    }

    void refusedLots()
    {
        QFETCH(QString, sessionKey);
        QFETCH(QString, goods);
        QFETCH(bool, accepted);
        QFETCH(QString, errorMes);
        const auto channel = channelTo(*m_http);
        Idorv_Loader loader(*channel);
        // Both start as "sent", a value no row expects, so a var parameter that wasn't overwritten
        // by the answer fails the comparison.
        QString gotError = QStringLiteral("sent");
        QString strGZ = QStringLiteral("sent");
        const bool result
            = loader.WriteLot(6, 0, 4, 1, { "1", goods, "59", "1" }, {}, {}, sessionKey, gotError, strGZ);
        QCOMPARE(result, accepted);
        QCOMPARE(gotError, errorMes);
        QCOMPARE(strGZ, QString());
    }

    // A var parameter the answer leaves out keeps the value it was sent with; one answered as
    // xsi:nil reads as empty.
    void varParameterReadBack_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("expected");
        // An empty replacement cuts the whole element out of the answer.
        QTest::newRow("missing from the answer") << QByteArray() << "keep";
        QTest::newRow("nil, typed") << QByteArray(R"(<vsRetStr xsi:type="xsd:string" xsi:nil="true"/>)")
                                    << "";
        QTest::newRow("nil, untyped") << QByteArray(R"(<vsRetStr xsi:nil="true"/>)") << "";
    }
    void varParameterReadBack()
    {
        QFETCH(QByteArray, replacement);
        QFETCH(QString, expected);
        m_http->scenario().setReplies(QStringLiteral("Idorv_Loader"), QStringLiteral("GetViewBidCountN"),
            QJsonArray { json(R"({"out": {"iCount": 9, "vsRetStr": "drop"}})") });
        // The fake sends every var part; change vsRetStr in its answer on the way.
        const QByteArray sent = R"(<vsRetStr xsi:type="xsd:string">drop</vsRetStr>)";
        // Guards the test itself: if the fake wrote the element differently, or compressed the
        // body, the search would miss and the answer would go through unchanged.
        bool replaced = false;
        const auto channel = channelTo(*m_http);
        channel->setAfterReceive([&](QByteArray& body) {
            replaced = body.contains(sent);
            body.replace(sent, replacement);
        });
        Idorv_Loader loader(*channel);
        // Sent as 5 and answered as 9, which shows that the other var parameter is still read when
        // vsRetStr is missing or nil.
        int iCount = 5;
        QString vsRetStr = QStringLiteral("keep");
        loader.GetViewBidCountN(QStringLiteral("1;"), QString(), iCount, vsRetStr);
        QVERIFY(replaced);
        QCOMPARE(iCount, 9);
        QCOMPARE(vsRetStr, expected);
    }

    // Answers with a byte-order mark or without a declaration are read as they are.
    void tolerantAnswerForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("bom") << "bom";
        QTest::newRow("bare") << "bare";
        QTest::newRow("zlib") << "zlib";
    }

    void tolerantAnswerForms()
    {
        QFETCH(QString, form);
        // The form is added to the same reply for each row, so the expected list stays the same
        // and only the way the answer is written differs.
        QJsonObject reply = json(R"({"return": ["Один", "1"]})");
        reply.insert(QStringLiteral("form"), form);
        m_http->scenario().prependReply(QStringLiteral("Idorv_Loader"), QStringLiteral("GetNsiData1"), reply);
        const auto channel = channelTo(*m_http);
        Idorv_Loader loader(*channel);
        // Needed as the var argument only; the reply sets no value for it and the test doesn't
        // compare it.
        int iRezult = 0;
        QCOMPARE(loader.GetNsiData1(0, 0, 1, QStringLiteral("70"), iRezult), QStringList({ "Один", "1" }));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included below, after the
// full class definition.
HV_TEST_MAIN(TestDorvLoader)
#include "tst_dorvloader.moc"
