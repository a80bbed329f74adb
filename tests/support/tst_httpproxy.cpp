/*
 * Tests the loopback HTTP proxy between a client and a loopback origin server: plain forwarding,
 * CONNECT tunnels, the credential challenge and an origin that cannot be reached. Some tests write
 * requests byte by byte through a blocking client, others let Qt's network stack do the talking.
 * Each test checks up to three places: the answer the client got, the visit the proxy logged and
 * the request that reached the origin. The shared origin and proxy are created anew for each test
 * and data row, so their logs start empty.
 */
#include "support/TestMain.h"

#include "support/BlockingClient.h"
#include "support/HttpProxy.h"
#include "support/TestPki.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace testsupport;

namespace {

// Cyrillic letters show that the credentials travel as UTF-8, and the colon inside the password
// shows that the proxy splits user and password at the first colon only.
const QString kUser = QStringLiteral("Брокер");
const QString kPassword = QStringLiteral("пароль Ё:1");

// Completes a request head: `requestHead` must hold the request line and its header lines, each
// ended by CRLF, but not the closing blank line, which is added here. The credentials go right
// after the request line; an empty `authorization` adds no header.
QByteArray withAuthorization(const QByteArray& requestHead, const QByteArray& authorization)
{
    QByteArray head = requestHead;
    if (!authorization.isEmpty())
        head.insert(head.indexOf("\r\n") + 2, "Proxy-Authorization: " + authorization + "\r\n");
    return head + "\r\n";
}

} // namespace

class TestHttpProxy : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and data row, so checks such as `at(0)` or a
    // count of 0 see only that row's traffic. The handler echoes the request target, which lets a
    // test see from the body what the origin was asked for.
    void init()
    {
        m_origin = std::make_unique<HttpServer>();
        m_origin->setHandler(
            [](const HttpRequest& request) { return HttpReply::ok("origin " + request.target); });
        m_origin->start();
        m_proxy = std::make_unique<HttpProxy>(kUser, kPassword);
        m_proxy->start();
    }

    // Qt Test also runs this after a failed check. The proxy goes first, while the origin it
    // forwards to still exists.
    void cleanup()
    {
        m_proxy.reset();
        m_origin.reset();
    }

    void forwardsOnlyWithRightCredentials_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("passes");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("wrong password")
            << HttpProxy::basicAuthorization(kUser, QStringLiteral("пароль")) << false;
        QTest::newRow("wrong user") << HttpProxy::basicAuthorization(QStringLiteral("Брокер2"), kPassword)
                                    << false;
        // Latin-1 has no Cyrillic letters, so these bytes cannot decode to the right user and
        // password.
        QTest::newRow("Cyrillic sent as Latin-1")
            << QByteArray("Basic " + (kUser + ':' + kPassword).toLatin1().toBase64()) << false;
        QTest::newRow("not Basic") << QByteArray("Digest x") << false;
        QTest::newRow("right, UTF-8") << HttpProxy::basicAuthorization(kUser, kPassword) << true;
    }

    void forwardsOnlyWithRightCredentials()
    {
        QFETCH(QByteArray, authorization);
        QFETCH(bool, passes);
        BlockingClient client(m_proxy->port());
        // A proxy request names the full URL as its target. The query is appended already encoded,
        // so the test can check that "%D0%B1" passes through unchanged.
        const QByteArray target = m_origin->url(QStringLiteral("/data")).toEncoded() + "?x=%D0%B1";
        QVERIFY(client.send(withAuthorization("GET " + target
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Proxy-Connection: keep-alive\r\n",
            authorization)));
        const HttpResponse response = client.receiveResponse();
        // Waiting for the entry makes the following `at(0)` valid, since that index must exist.
        QVERIFY(m_proxy->visits().waitForCount(1));
        const ProxyVisit visit = m_proxy->visits().at(0);
        QCOMPARE(visit.target, target);
        QCOMPARE(visit.authorised, passes);
        if (!passes) {
            QCOMPARE(response.status, 407);
            QCOMPARE(
                response.headers.value("Proxy-Authenticate"), QByteArray("Basic realm=\"loopback proxy\""));
            // A refused request must stop at the proxy, not merely be answered with 407.
            QCOMPARE(m_origin->requests().count(), 0);
            return;
        }
        QCOMPARE(visit.user, kUser);
        QCOMPARE(visit.password, kPassword);
        QCOMPARE(response.status, 200);
        // The proxy logged the full URL but the origin saw only path and query, so the target was
        // rewritten on the way.
        QCOMPARE(response.body, QByteArray("origin /data?x=%D0%B1"));
        const HttpRequest atOrigin = m_origin->requests().at(0);
        // Both headers concern only the hop between client and proxy; passing the first one on
        // would also show the proxy password to the origin.
        QVERIFY(!atOrigin.headers.contains("Proxy-Authorization"));
        QVERIFY(!atOrigin.headers.contains("Proxy-Connection"));
    }

    void tunnelsConnect()
    {
        BlockingClient client(m_proxy->port());
        const QByteArray connect
            = "CONNECT 127.0.0.1:" + QByteArray::number(m_origin->port()) + " HTTP/1.1\r\n";
        QVERIFY(client.send(withAuthorization(connect, {})));
        QCOMPARE(client.receiveResponse().status, 407);
        // The challenge keeps the connection open, as a client retrying with credentials expects.
        QVERIFY(client.send(withAuthorization(connect, HttpProxy::basicAuthorization(kUser, kPassword))));
        // A successful answer to CONNECT has no body: after its blank line the connection carries
        // the tunnelled bytes.
        QCOMPARE(client.receiveResponse(true).status, 200);
        // Inside the tunnel the client talks to the origin directly, so it sends a plain path and
        // no proxy credentials.
        QVERIFY(client.send("GET /inside HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        QCOMPARE(client.receiveResponse().body, QByteArray("origin /inside"));
        // One visit is the refused CONNECT and one the accepted; the request inside the tunnel
        // adds none.
        QCOMPARE(m_proxy->visits().count(), 2);
        QCOMPARE(m_proxy->visits().last().method, QByteArray("CONNECT"));
    }

    void unreachableOriginIsBadGateway()
    {
        // The server is destroyed when the lambda returns, which leaves a port number that was
        // just free and has no listener of this test.
        const quint16 closedPort = [] {
            HttpServer gone;
            gone.start();
            return gone.port();
        }();
        BlockingClient client(m_proxy->port());
        // The credentials are right, so the failure can come only from the connection to the
        // origin and not from a 407.
        QVERIFY(client.send(
            withAuthorization("CONNECT 127.0.0.1:" + QByteArray::number(closedPort) + " HTTP/1.1\r\n",
                HttpProxy::basicAuthorization(kUser, kPassword))));
        QCOMPARE(client.receiveResponse().status, 502);
    }

    void qtClientAnswersTheChallenge()
    {
        HttpProxy proxy(QStringLiteral("user"), QStringLiteral("secret"));
        proxy.start();
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(),
            QStringLiteral("user"), QStringLiteral("secret")));
        QNetworkReply* reply = manager.get(QNetworkRequest(m_origin->url(QStringLiteral("/via"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("origin /via"));
        // Only the last visit is checked, because the client may first have been refused and then
        // tried again with its credentials.
        QVERIFY(proxy.visits().last().authorised);
        reply->deleteLater();
    }

    void qtClientTunnelsTlsThroughTheProxy()
    {
        const TestCa ca;
        HttpServer secure;
        secure.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        secure.setReply(QStringLiteral("/"), HttpReply::ok("secure"));
        secure.start();
        HttpProxy proxy(QStringLiteral("user"), QStringLiteral("secret"));
        proxy.start();

        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(),
            QStringLiteral("user"), QStringLiteral("secret")));
        QNetworkRequest request(secure.url());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // The issuing test CA is added for this request only; without it Qt would reject the
        // server's certificate and the reply would end in an error.
        configuration.addCaCertificate(ca.certificate().toQSslCertificate());
        request.setSslConfiguration(configuration);
        QNetworkReply* reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("secure"));
        QCOMPARE(proxy.visits().last().method, QByteArray("CONNECT"));
        // The proxy sees just host and port of the TLS server, since the request itself is
        // encrypted inside the tunnel.
        QCOMPARE(proxy.visits().last().target, "127.0.0.1:" + QByteArray::number(secure.port()));
        QVERIFY(proxy.visits().last().authorised);
        reply->deleteLater();
    }

private:
    std::unique_ptr<HttpServer> m_origin;
    std::unique_ptr<HttpProxy> m_proxy;
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included below, after
// the definition it depends on.
HV_TEST_MAIN(TestHttpProxy)
#include "tst_httpproxy.moc"
