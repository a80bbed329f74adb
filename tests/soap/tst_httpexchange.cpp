#include "soap/SoapExchange.h"

#include "platform/Error.h"
#include "support/Deflated.h"
#include "support/HttpServer.h"
#include "support/RawTcpServer.h"
#include "support/TestMain.h"
#include "support/TestPki.h"

#include <QTest>

#include <atomic>
#include <optional>

Q_DECLARE_METATYPE(testsupport::HttpReply)

using namespace soap;
using namespace testsupport;

namespace {

const QString path = QStringLiteral("/files/installer");

// A body of several of libcurl's pieces, each byte telling its place.
QByteArray patterned(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 251) % 26);
    return body;
}

const QByteArray body = patterned(200 * 1024);

// Keeps what the exchange hands it; throws from take() once it holds `failAfter` bytes or more.
struct RecordingReceiver : ResponseReceiver {
    QList<QPair<int, qint64>> begins;
    QByteArray taken;
    qsizetype failAfter = -1;

    void begin(int status, qint64 declaredLength) override { begins.append({ status, declaredLength }); }
    void take(QByteArrayView piece) override
    {
        if (failAfter >= 0 && taken.size() >= failAfter)
            throw platform::Error(QStringLiteral("the receiver is full"));
        taken += piece;
    }
};

// A GET into `receiver`, with redirects followed and no time limit.
ExchangeRequest download(const QUrl& url, ResponseReceiver* receiver)
{
    ExchangeRequest request;
    request.url = url;
    request.method = ExchangeRequest::Method::Get;
    request.maxRedirects = 5;
    request.responseBound = 1024 * 1024;
    request.receiver = receiver;
    return request;
}

ExchangeResult run(const ExchangeRequest& request)
{
    const std::atomic<bool> aborted { false };
    HttpExchange exchange(&aborted);
    return exchange.run(request);
}

} // namespace

// The exchange as a download uses it: a GET whose body streams to a receiver, redirects followed,
// and the limits that also hold for the SOAP channels.
class TestHttpExchange : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { HttpExchange::setDefaultCaCertificates({}); }

    // The receiver learns the final status and declared length once, then takes the body as sent;
    // the result keeps no copy of it.
    void receiverTakesTheFinalBody_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<bool>("redirected");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("with length") << HttpReply::ok(body) << false << 200 << qint64(body.size()) << body;
        QTest::newRow("chunked") << HttpReply::ok(body).chunked(4000) << false << 200 << qint64(-1) << body;
        QTest::newRow("until close") << HttpReply::ok(body).untilClose() << false << 200 << qint64(-1)
                                     << body;
        QTest::newRow("redirected") << HttpReply::ok(body) << true << 200 << qint64(body.size()) << body;
        QTest::newRow("empty body") << HttpReply::ok() << false << 200 << qint64(0) << QByteArray();
        QTest::newRow("error status")
            << HttpReply::withStatus(404, "missing") << false << 404 << qint64(7) << QByteArray("missing");
    }
    void receiverTakesTheFinalBody()
    {
        QFETCH(HttpReply, reply);
        QFETCH(bool, redirected);
        QFETCH(int, status);
        QFETCH(qint64, declared);
        QFETCH(QByteArray, expected);
        HttpServer server;
        server.setReply(path, reply);
        server.setReply(QStringLiteral("/latest"), HttpReply::redirect(302, path.toLatin1()));
        server.start();

        RecordingReceiver receiver;
        const ExchangeResult result
            = run(download(server.url(redirected ? QStringLiteral("/latest") : path), &receiver));
        QCOMPARE(int(result.stop), int(ExchangeResult::Stop::None));
        QCOMPARE(int(result.failure), int(ExchangeResult::Failure::None));
        QCOMPARE(result.httpStatus, status);
        QCOMPARE(receiver.begins, (QList<QPair<int, qint64>> { { status, declared } }));
        QCOMPARE(receiver.taken, expected);
        QVERIFY(result.body.isEmpty());
        QCOMPARE(server.requests().count(), redirected ? 2 : 1);
        QCOMPARE(server.requests().last().method, QByteArray("GET"));
        QCOMPARE(server.requests().last().path(), path);
        QVERIFY(server.requests().last().body.isEmpty());
    }

    // Without maxRedirects a redirect is the answer itself, as the SOAP channels want it.
    void redirectNotFollowedUnlessAsked()
    {
        HttpServer server;
        server.setReply(QStringLiteral("/latest"), HttpReply::redirect(302, path.toLatin1()));
        server.start();
        RecordingReceiver receiver;
        ExchangeRequest request = download(server.url(QStringLiteral("/latest")), &receiver);
        request.maxRedirects = 0;
        const ExchangeResult result = run(request);
        QCOMPARE(result.httpStatus, 302);
        QCOMPARE(receiver.begins, (QList<QPair<int, qint64>> { { 302, 0 } }));
        QCOMPARE(server.requests().count(), 1);
    }

    // A download that starts on https never continues in plain http.
    void redirectNeverLeavesHttps()
    {
        HttpServer plain;
        plain.setReply(path, HttpReply::ok(body));
        plain.start();
        const TestCa ca;
        HttpServer secure;
        secure.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        secure.setReply(path, HttpReply::redirect(302, plain.url(path).toEncoded()));
        secure.start();
        HttpExchange::setDefaultCaCertificates(ca.certificate().pem());

        RecordingReceiver receiver;
        const ExchangeResult result = run(download(secure.url(path), &receiver));
        QVERIFY(result.failure != ExchangeResult::Failure::None);
        QVERIFY(receiver.begins.isEmpty());
        QCOMPARE(secure.requests().count(), 1);
        QCOMPARE(plain.requests().count(), 0);
    }

    // The authorities every exchange trusts besides the system's: a server of the test CA is
    // refused until they include it.
    void defaultAuthoritiesAreTrusted_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("not among the defaults") << false;
        QTest::newRow("among the defaults") << true;
    }
    void defaultAuthoritiesAreTrusted()
    {
        QFETCH(bool, trusted);
        const TestCa ca;
        HttpServer server;
        server.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        server.setReply(path, HttpReply::ok(body));
        server.start();
        HttpExchange::setDefaultCaCertificates(
            (trusted ? ca : TestCa(QStringLiteral("Other CA"))).certificate().pem());

        RecordingReceiver receiver;
        const ExchangeResult result = run(download(server.url(path), &receiver));
        QCOMPARE(
            int(result.failure), int(trusted ? ExchangeResult::Failure::None : ExchangeResult::Failure::Tls));
        QCOMPARE(receiver.taken, trusted ? body : QByteArray());
    }

    // A receiver's failure ends the exchange and leaves run() as it was thrown; the exchange serves
    // the next request as usual.
    void receiverFailureEndsTheExchange()
    {
        HttpServer server;
        server.setReply(path, HttpReply::ok(body));
        server.start();
        const std::atomic<bool> aborted { false };
        HttpExchange exchange(&aborted);

        RecordingReceiver refusing;
        refusing.failAfter = 1;
        try {
            exchange.run(download(server.url(path), &refusing));
            QFAIL("the receiver's failure was lost");
        } catch (const platform::Error& e) {
            QCOMPARE(e.message(), QStringLiteral("the receiver is full"));
        }
        QVERIFY(!refusing.taken.isEmpty());
        QVERIFY(refusing.taken.size() < body.size());

        RecordingReceiver receiver;
        const ExchangeResult result = exchange.run(download(server.url(path), &receiver));
        QCOMPARE(result.httpStatus, 200);
        QCOMPARE(receiver.taken, body);
    }

    // One exchange serves request after request, each going as it asks whatever the one before it
    // asked: its method and body, its header lines, whether redirects are followed and whether a
    // compressed answer is decoded.
    void eachRequestGoesAsItAsks()
    {
        const QByteArray plain = patterned(4096);
        HttpServer server;
        server.setReply(
            path, HttpReply::ok(deflated(plain, MAX_WBITS + 16)).header("Content-Encoding", "gzip"));
        server.setReply(QStringLiteral("/latest"), HttpReply::redirect(302, path.toLatin1()));
        server.start();
        const std::atomic<bool> aborted { false };
        HttpExchange exchange(&aborted);

        ExchangeRequest post;
        post.url = server.url(path);
        post.headers = { "Content-Type: text/xml; charset=utf-8", "SOAPAction: \"urn:first#Call\"" };
        post.body = "<first/>";
        post.responseBound = 1024 * 1024;
        post.decodeContent = true;
        ExchangeResult result = exchange.run(post);
        QCOMPARE(result.httpStatus, 200);
        QCOMPARE(result.body, plain);

        RecordingReceiver receiver;
        ExchangeRequest get = download(server.url(QStringLiteral("/latest")), &receiver);
        get.headers = { "X-Asked: again" };
        result = exchange.run(get);
        QCOMPARE(result.httpStatus, 200);
        QCOMPARE(receiver.taken, deflated(plain, MAX_WBITS + 16)); // left as it came

        ExchangeRequest unfollowed = post;
        unfollowed.url = server.url(QStringLiteral("/latest"));
        unfollowed.headers = { "SOAPAction: \"urn:second#Call\"" };
        unfollowed.body = "<second/>";
        result = exchange.run(unfollowed);
        QCOMPARE(result.httpStatus, 302);

        const QList<HttpRequest> requests = server.requests().entries();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        QCOMPARE(requests.at(0).body, QByteArray("<first/>"));
        QCOMPARE(requests.at(0).headers.value("SOAPAction"), QByteArray("\"urn:first#Call\""));
        for (int i : { 1, 2 }) {
            QCOMPARE(requests.at(i).method, QByteArray("GET"));
            QVERIFY(requests.at(i).body.isEmpty());
            QCOMPARE(requests.at(i).headers.value("X-Asked"), QByteArray("again"));
            QVERIFY(!requests.at(i).headers.contains("SOAPAction"));
            QVERIFY(!requests.at(i).headers.contains("Content-Type"));
        }
        QCOMPARE(requests.at(3).method, QByteArray("POST"));
        QCOMPARE(requests.at(3).path(), QStringLiteral("/latest"));
        QCOMPARE(requests.at(3).body, QByteArray("<second/>"));
        QCOMPARE(requests.at(3).headers.value("SOAPAction"), QByteArray("\"urn:second#Call\""));
        QVERIFY(!requests.at(3).headers.contains("X-Asked"));
        for (const HttpRequest& request : requests)
            QVERIFY(!request.headers.contains("Accept-Encoding"));
    }

    // The authorities a request trusts are its own: one exchange trusts a server for the request
    // that names its CA, not for the next one that does not, and again for one that does.
    void eachRequestTrustsItsOwnAuthorities()
    {
        const TestCa ca;
        HttpServer server;
        server.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        server.setReply(path, HttpReply::ok(body));
        server.start();
        const std::atomic<bool> aborted { false };
        HttpExchange exchange(&aborted);

        for (const bool trusted : { true, false, true }) {
            RecordingReceiver receiver;
            ExchangeRequest request = download(server.url(path), &receiver);
            if (trusted)
                request.caPem = ca.certificate().pem();
            const ExchangeResult result = exchange.run(request);
            QCOMPARE(int(result.failure),
                int(trusted ? ExchangeResult::Failure::None : ExchangeResult::Failure::Tls));
            QCOMPARE(receiver.taken, trusted ? body : QByteArray());
        }
    }

    // The bound holds for a body given to a receiver too: a declared length beyond it is refused
    // before the body, any other body stops at it.
    void boundHoldsForTheReceiver_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<bool>("began");
        QTest::newRow("declared beyond the bound") << HttpReply::ok(body) << false;
        QTest::newRow("chunked beyond the bound") << HttpReply::ok(body).chunked(4000) << true;
        QTest::newRow("until close beyond the bound") << HttpReply::ok(body).untilClose() << true;
    }
    void boundHoldsForTheReceiver()
    {
        QFETCH(HttpReply, reply);
        QFETCH(bool, began);
        HttpServer server;
        server.setReply(path, reply);
        server.start();
        RecordingReceiver receiver;
        ExchangeRequest request = download(server.url(path), &receiver);
        request.responseBound = body.size() - 1;
        const ExchangeResult result = run(request);
        QCOMPARE(int(result.stop), int(ExchangeResult::Stop::Bound));
        QCOMPARE(receiver.begins.size(), began ? 1 : 0);
        QVERIFY(receiver.taken.size() <= request.responseBound);
        QCOMPARE(receiver.taken, body.first(receiver.taken.size()));
    }

    // The connect time-out covers the TLS handshake: a peer that accepts but never completes it
    // fails as a connection, well before the deadline.
    void connectTimeOutCoversTheHandshake()
    {
        RawTcpServer silent;
        silent.start();
        RecordingReceiver receiver;
        ExchangeRequest request = download(
            QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(silent.port()).arg(path)), &receiver);
        request.connectTimeoutMs = 300;
        request.deadlineMs = 60000;
        const ExchangeResult result = run(request);
        QCOMPARE(int(result.stop), int(ExchangeResult::Stop::None));
        QCOMPARE(int(result.failure), int(ExchangeResult::Failure::Connect));
        QVERIFY(receiver.begins.isEmpty());
    }
};

HV_TEST_MAIN(TestHttpExchange)
#include "tst_httpexchange.moc"
