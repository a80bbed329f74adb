#include "support/TestMain.h"

#include "support/HttpServer.h"
#include "support/TestPki.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslSocket>

using namespace testsupport;

class TestTlsLoopback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_server.setTls(m_ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        m_server.setReply(QStringLiteral("/"), HttpReply::ok("secure"));
        m_server.start();
        QCOMPARE(m_server.url().scheme(), QStringLiteral("https"));
    }

    void clientTrustingTheCaIsServed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << QStringLiteral("127.0.0.1");
        QTest::newRow("name") << QStringLiteral("localhost");
    }

    void clientTrustingTheCaIsServed()
    {
        QFETCH(QString, host);
        QSslSocket socket; // blocking calls on the test thread: only the server's thread can answer
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(m_ca.certificate().toQSslCertificate());
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(host, m_server.port());
        QVERIFY2(socket.waitForEncrypted(5000), qPrintable(socket.errorString()));
        socket.write("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK") && answer.endsWith("secure"), answer.constData());
    }

    void clientWithoutTheCaRefuses()
    {
        QSslSocket socket;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(
            TestCa(QStringLiteral("Another CA")).certificate().toQSslCertificate());
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_server.port());
        QVERIFY(!socket.waitForEncrypted(5000));
        QVERIFY(!socket.sslHandshakeErrors().isEmpty());
        QCOMPARE(socket.sslHandshakeErrors().first().error(), QSslError::UnableToGetLocalIssuerCertificate);
    }

    void qtHttpClientWithTheCa()
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(m_server.url());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(m_ca.certificate().toQSslCertificate());
        request.setSslConfiguration(configuration);
        QNetworkReply* reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("secure"));
        reply->deleteLater();
    }

    void intermediateIsSentInTheChain()
    {
        const TestCa issuing = m_ca.intermediate(QStringLiteral("Issuing CA"));
        HttpServer server;
        server.setTls(issuing.issue(CertificateSpec::tlsServer()).tlsIdentity({ issuing.certificate() }));
        server.start();
        QSslSocket socket;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({ m_ca.certificate().toQSslCertificate() });
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY2(socket.waitForEncrypted(5000), qPrintable(socket.errorString()));
        // The client knows only the root, so the handshake stands only because the server sent the
        // intermediate.
        QCOMPARE(socket.peerCertificateChain().size(), 2);
    }

private:
    TestCa m_ca;
    HttpServer m_server;
};

HV_TEST_MAIN(TestTlsLoopback)
#include "tst_tlsloopback.moc"
