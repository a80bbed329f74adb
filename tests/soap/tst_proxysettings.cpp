#include "soap/ProxySettings.h"
#include "soap/SystemProxy.h"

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

        const int http = int(NetworkProxy::Type::Http);
        const int none = int(NetworkProxy::Type::None);
        QTest::newRow("host and port") << "proxy.local:3128" << http << "proxy.local" << 3128;
        QTest::newRow("host alone means port 80") << " proxy.local " << http << "proxy.local" << 80;
        QTest::newRow("per-protocol list") << "https=p2:8443; HTTP=p1:8080" << http << "p1" << 8080;
        QTest::newRow("list without http") << "https=p2:8443;ftp=p3:21" << none << "" << 0;
        QTest::newRow("IPv6 literal") << "[::1]:3128" << http << "::1" << 3128;
    }
    void addressGivesProxy()
    {
        QFETCH(QString, address);
        const NetworkProxy proxy
            = channelProxy({ address, {}, {} }, QUrl(QStringLiteral("https://exchange.local/soap")));
        QTEST(int(proxy.type), "type");
        QTEST(proxy.host, "host");
        QTEST(int(proxy.port), "port");
    }

    void emptyAddressUsesSystemConfiguration()
    {
        qputenv("http_proxy", "http://system.proxy:8888");
        const NetworkProxy proxy = channelProxy({}, QUrl(QStringLiteral("http://exchange.local/soap")));
        qunsetenv("http_proxy");
        QCOMPARE(int(proxy.type), int(NetworkProxy::Type::Http));
        QCOMPARE(proxy.host, QStringLiteral("system.proxy"));
        QCOMPARE(proxy.port, quint16(8888));
    }

    // What the system configuration's answers mean: the first one an exchange can use wins.
    void systemAnswers_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");

        const int http = int(NetworkProxy::Type::Http);
        const int socks5 = int(NetworkProxy::Type::Socks5);
        const int none = int(NetworkProxy::Type::None);
        const auto row
            = [](const char* name, const QStringList& answers, int type, const char* host, int port) {
                  QTest::newRow(name) << answers << type << QString::fromLatin1(host) << port;
              };
        row("direct", { "direct://" }, none, "", 0);
        row("nothing", {}, none, "", 0);
        row("http with port", { "http://proxy.local:3128" }, http, "proxy.local", 3128);
        row("http without port", { "http://proxy.local" }, http, "proxy.local", 0);
        row("http with credentials", { "http://user:secret@proxy.local:3128" }, http, "proxy.local", 3128);
        row("http IPv6", { "http://[fd00::1]:8080" }, http, "fd00::1", 8080);
        row("socks5", { "socks5://gate.local:1080" }, socks5, "gate.local", 1080);
        row("socks", { "socks://gate.local:1081" }, socks5, "gate.local", 1081);
        row("scheme in capitals", { "HTTP://proxy.local:3128" }, http, "proxy.local", 3128);
        row("proxy before direct", { "http://proxy.local:3128", "direct://" }, http, "proxy.local", 3128);
        row("direct before proxy", { "direct://", "http://proxy.local:3128" }, none, "", 0);
        row("unusable kind skipped", { "socks4://old.local:1080", "http://proxy.local:3128" }, http,
            "proxy.local", 3128);
        row("only unusable kinds", { "socks4://old.local:1080", "https://secure.local:443" }, none, "", 0);
        row("garbage skipped", { "", "not a proxy", "http://", "http://bad port:x", "socks5://gate.local:2" },
            socks5, "gate.local", 2);
        row("only garbage", { "::::", "http://[::1" }, none, "", 0);
    }
    void systemAnswers()
    {
        QFETCH(QStringList, answers);
        const NetworkProxy proxy = proxyFromAnswers(answers);
        QTEST(int(proxy.type), "type");
        QTEST(proxy.host, "host");
        QTEST(int(proxy.port), "port");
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
