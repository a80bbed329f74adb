#include "soap/ProxySettings.h"

#include "support/TestMain.h"

#include <QTest>

using namespace soap;

class TestProxySettings : public QObject {
    Q_OBJECT

private slots:
    void addressGivesProxy_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");

        const int http = QNetworkProxy::HttpProxy;
        const int none = QNetworkProxy::NoProxy;
        QTest::newRow("host and port") << "proxy.local:3128" << http << "proxy.local" << 3128;
        QTest::newRow("host alone means port 80") << " proxy.local " << http << "proxy.local" << 80;
        QTest::newRow("per-protocol list") << "https=p2:8443; HTTP=p1:8080" << http << "p1" << 8080;
        QTest::newRow("list without http") << "https=p2:8443;ftp=p3:21" << none << "" << 0;
        QTest::newRow("IPv6 literal") << "[::1]:3128" << http << "::1" << 3128;
    }
    void addressGivesProxy()
    {
        QFETCH(QString, address);
        const QNetworkProxy proxy
            = channelProxy({ address, {}, {} }, QUrl(QStringLiteral("https://exchange.local/soap")));
        QTEST(int(proxy.type()), "type");
        if (proxy.type() == QNetworkProxy::HttpProxy) {
            QTEST(proxy.hostName(), "host");
            QTEST(int(proxy.port()), "port");
        }
    }

    void emptyAddressUsesSystemConfiguration()
    {
        qputenv("http_proxy", "http://system.proxy:8888");
        const QNetworkProxy proxy = channelProxy({}, QUrl(QStringLiteral("http://exchange.local/soap")));
        qunsetenv("http_proxy");
        QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(proxy.hostName(), QStringLiteral("system.proxy"));
        QCOMPARE(proxy.port(), quint16(8888));
    }

    // Credentials travel UTF-8 encoded, so Cyrillic names are not turned into "?".
    void credentialsAreUtf8()
    {
        QCOMPARE(
            proxyAuthorization({ QStringLiteral("p:1"), QStringLiteral("Иван"), QStringLiteral("пароль:1") }),
            QByteArray("Basic 0JjQstCw0L060L/QsNGA0L7Qu9GMOjE="));
        QVERIFY(proxyAuthorization({ QStringLiteral("p:1"), {}, {} }).isEmpty());
    }
};

HV_TEST_MAIN(TestProxySettings)
#include "tst_proxysettings.moc"
