// Service location against the fake exchange's locator, over real HTTP and HTTPS, directly and
// through an authenticating proxy, with the connection dialog and menu driven as a user would.
#include "components/common/WorkerThread.h"
#include "components/pathloader/PathLoaderReply.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/pathloader/zkrPathLoaderConnectionFm.h"
#include "components/pathloader/zkrPathLoaderMenuFm.h"
#include "platform/Settings.h"
#include "soap/SoapExchange.h"

#include "ConnectionDialogFixture.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "support/HttpProxy.h"
#include "support/LoopbackServer.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"
#include "support/TestPki.h"

#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>

using fakeexchange::FakeExchange;
using namespace pathloader;
using platform::Setting;
using platform::Settings;
using testsupport::ModalDialogDriver;
using testsupport::named;

namespace {

const QString service = QStringLiteral("IPathLoaderSrv");
const QString operation = QStringLiteral("GetDllPathAndMenu");
const QString softwareId = QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}");
// The name and the password have letters outside ASCII, and the password also a blank and a colon,
// so the proxy tests show that such characters arrive intact.
const QString proxyUser = QStringLiteral("Брокер");
const QString proxyPassword = QStringLiteral("пароль Ё:1");

// Reads a literal envelope from the test data. A missing file ends the whole program, because
// going on with empty bytes would only give a confusing comparison later.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(HV_TEST_DATA_DIR "/exchange/IPathLoaderSrv/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QString baseOf(const FakeExchange& exchange)
{
    // The trailing slash is removed so that the tests can append parts such as "/update" without
    // doubling it.
    return exchange.url(QString()).toString(QUrl::StripTrailingSlash);
}

QString locatorOf(const FakeExchange& exchange)
{
    return exchange.url(QStringLiteral("/scripts/PathLoaderSrv.dll")).toString();
}

QString hostOf(const FakeExchange& exchange)
{
    // Host and port without a scheme, the form in which the locator settings are given in these
    // tests.
    return QStringLiteral("127.0.0.1:%1").arg(exchange.port());
}

// The next answer of the locator replaced by a fault of the fake exchange's scenario form.
void failNextAnswer(FakeExchange& exchange, const QJsonObject& fault)
{
    // "once" makes the fault answer a single call, after which the usual replies apply again. Each
    // new reply goes to the front, so of two faults added one after the other the second is served
    // first.
    exchange.scenario().prependReply(service, operation, { { "once", true }, { "fault", fault } });
}

// Menu holds one caption per line. Paths holds one line per caption, with the addresses separated
// by tabs. The line of the chosen caption is found by its position, so both texts must keep the
// same order.
void answerNext(FakeExchange& exchange, bool result, const QString& menu, const QString& paths,
    const QString& msg = QString())
{
    exchange.scenario().prependReply(service, operation,
        { { "once", true }, { "return", result },
            { "out", QJsonObject { { "Menu", menu }, { "Paths", paths }, { "Msg", msg } } } });
}

// What the connection dialog showed when the test closed it in its error mode.
struct ErrorSeen {
    QString status;
    // Holds an HTTP status such as 407, -1 when the locator itself refused, or 0 when the failure
    // has no code, as with a malformed answer.
    int code = 0;
};

// Closes the connection dialog once it shows a failure, noting what it showed.
ModalDialogDriver closeOnError(ErrorSeen& seen)
{
    // The caller has to keep the returned driver in a variable until Execute is over, and the
    // referenced record has to live just as long, since it is filled during that call.
    return ModalDialogDriver::of<TfmPathLoaderConnection>(
        QStringLiteral("fmPathLoaderConnection"),
        [&seen](TfmPathLoaderConnection* dialog) {
            // The dialog opens while the attempt is still running, so its labels mean nothing
            // until it has changed to the error mode.
            QTRY_COMPARE_WITH_TIMEOUT(dialog->showMode(), TfmPathLoaderConnection::smError, 20000);
            seen.status = named<QLabel>(*dialog, "lblStatus")->text();
            seen.code = dialog->errorCode();
            QVERIFY(named<QPushButton>(*dialog, "btnTryAgain")->isVisible());
            // The dialog stays open after a failure and offers another attempt. Rejecting it is
            // what lets Execute return, with false.
            dialog->reject();
        },
        20000);
}

// Picks the connection with that caption from the connection menu.
ModalDialogDriver chooseConnection(const QString& caption, int* formHeight = nullptr)
{
    // The height is optional: a caller that does not need it passes nothing and the null pointer
    // is skipped.
    return ModalDialogDriver::of<TfmPathLoaderMenu>(
        QStringLiteral("fmPathLoaderMenu"), [caption, formHeight](TfmPathLoaderMenu* menu) {
            if (formHeight)
                *formHeight = menu->height();
            for (QPushButton* button : named<QGroupBox>(*menu, "gbChoice")->findChildren<QPushButton*>()) {
                // Hidden buttons are passed over, so a caption has to be on a button the user
                // could really press.
                if (button->isVisible() && button->text() == caption) {
                    button->click();
                    return;
                }
            }
            // The menu is closed before the failure is reported, because QFAIL returns at once. In
            // the other order the menu would stay open and Execute would keep waiting.
            menu->reject();
            QFAIL(qPrintable(QStringLiteral("no button ") + caption));
        });
}

} // namespace

class TestPathLoader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The environment is redirected before any loader exists, so none can read the real
        // settings.
        ConnectionDialogFixture::isolateEnvironment(m_home);
        // Remembered once, before any test changes it. serveTls extends this list and cleanup puts
        // it back.
        m_defaultCas = soap::HttpExchange::defaultCaCertificates();
    }
    void init();
    void cleanup();

    void findsServicesInEveryUrlType_data();
    void findsServicesInEveryUrlType();
    void sendsTheLiteralRequest();
    void readsTheLiteralReply();
    void userChoosesAmongSeveralConnections();
    void menuClosedGivesUp();
    void emptyMenuGivesUp();
    void incompleteReplyIsAWordedError_data();
    void incompleteReplyIsAWordedError();
    void firstLocatorFailsSecondAnswers();
    void onlyTheLastLocatorsFailureIsShown_data();
    void onlyTheLastLocatorsFailureIsShown();
    void failuresAreWorded_data();
    void failuresAreWorded();
    void locatorAnsweredFalse();
    void malformedAnswer();
    void connectionReset();
    void unreachableLocator();
    void noAnswerWithinTheTimeout();
    void noLocatorUrl();
    void abortedAttemptIsIgnoredAndTryAgainSucceeds();
    void closingWhileConnectingGivesUp();
    void throughAuthenticatingProxy_data();
    void throughAuthenticatingProxy();
    void proxyRefusesWrongPassword();

private:
    void serveTls();

    testsupport::TempFolder m_home;
    fakeexchange::ExchangeFixture m_exchange { QStringLiteral("pathloader.json") };
    // Made anew by init for each test, so no proxy, menu choice or result passes from one to the
    // next.
    std::unique_ptr<TPathLoader> m_loader;
    QByteArray m_defaultCas;
};

// Runs before each test and data row. The exchange is started first because the loader's address
// contains its port. Custom addresses and a zero delay are the common setting, and tests change
// just what they need.
void TestPathLoader::init()
{
    m_exchange.start();
    m_loader = std::make_unique<TPathLoader>();
    m_loader->setCaption(QStringLiteral("Кварис "));
    m_loader->setSoftwareID(softwareId);
    m_loader->setConnectionDelay(0);
    m_loader->setPathLoaderURLType(TPathLoader::plCustom);
    m_loader->setPathLoaderURL({ locatorOf(*m_exchange) });
}

void TestPathLoader::cleanup()
{
    // The loader goes first, then the shared state is restored, and the checks come last. A failed
    // check leaves this function early, so placing the checks higher could carry changed settings
    // or authorities into the next test.
    m_loader.reset();
    Settings::resetToDefaults();
    soap::HttpExchange::setDefaultCaCertificates(m_defaultCas);
    QTRY_COMPARE(components::liveWorkerCount(), 0);
    HV_VERIFY_NO_WINDOWS_LEFT();
}

// The exchange serves HTTPS with a certificate of a test CA that every channel trusts (channels
// trust the default authorities); the loader asks its new address.
void TestPathLoader::serveTls()
{
    const testsupport::TestCa ca;
    // Starting with TLS changes the exchange's address, so anything derived from it must be read
    // after this call. That is why the loader gets its address again below.
    m_exchange.startWithTls(ca.issue(testsupport::CertificateSpec::tlsServer()).tlsIdentity());
    // The test authority is added to the remembered list instead of replacing it, and cleanup
    // removes it again.
    soap::HttpExchange::setDefaultCaCertificates(m_defaultCas + ca.certificate().pem());
    m_loader->setPathLoaderURL({ locatorOf(*m_exchange) });
}

void TestPathLoader::findsServicesInEveryUrlType_data()
{
    // The type travels through the table as a plain int and is cast back in the test, so the
    // enumeration need not be known to Qt's type system.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("tls");
    QTest::newRow("default") << int(TPathLoader::plDefault) << false;
    QTest::newRow("local") << int(TPathLoader::plLocal) << false;
    QTest::newRow("custom") << int(TPathLoader::plCustom) << false;
    QTest::newRow("custom over HTTPS") << int(TPathLoader::plCustom) << true;
}

void TestPathLoader::findsServicesInEveryUrlType()
{
    QFETCH(int, type);
    QFETCH(bool, tls);
    // This has to come before the settings are written, since they take the host and port of the
    // exchange as it is then.
    if (tls)
        serveTls();
    // All three settings name the same exchange, so the lookup ends there whichever of them the
    // type uses. For the custom type the loader's own address list counts.
    Settings::set(Setting::LocatorHost, hostOf(*m_exchange));
    Settings::set(Setting::LocatorAddress, hostOf(*m_exchange));
    Settings::set(Setting::LocalLocatorHost, hostOf(*m_exchange));
    m_loader->setPathLoaderURLType(TPathLoader::TPathLoaderURLType(type));
    m_loader->setMenuID(QStringLiteral("Кварис"));

    // No driver is needed: a successful attempt closes the connection dialog by itself, and with a
    // single connection no menu is shown.
    QVERIFY(m_loader->Execute());

    const QString base = baseOf(*m_exchange);
    // The order of the four addresses is part of the contract: base, update, login, notices.
    // BasePath repeats the first of them.
    QCOMPARE(m_loader->Paths(), QStringList({ base, base + "/update", base + "/login", base + "/notices" }));
    QCOMPARE(m_loader->BasePath(), base);
    QCOMPARE(m_loader->MenuCaption(), QStringLiteral("ЗОКР"));
    QCOMPARE(m_loader->ErrorMessage(), QString());

    const fakeexchange::RecordedCall call = m_exchange->calls().last();
    QCOMPARE(call.service, service);
    QCOMPARE(call.soapAction, QStringLiteral("\"urn:uPathLoaderIntf-IPathLoaderSrv#GetDllPathAndMenu\""));
    QCOMPARE(call.params.value("SoftwareID").toString(), softwareId);
    QCOMPARE(call.params.value("MenuID").toString(), QStringLiteral("Кварис"));
    // The loader appends /soap/ and the interface name to the locator's address, here after the
    // library name.
    QCOMPARE(m_exchange->requests().last().path(),
        QStringLiteral("/scripts/PathLoaderSrv.dll/soap/IPathLoaderSrv"));
}

void TestPathLoader::sendsTheLiteralRequest()
{
    m_loader->setMenuID(QStringLiteral("several"));
    // This menu identifier yields several connections, so a menu opens and has to be answered, or
    // Execute would not return. The choice itself plays no part in the request that is compared.
    auto driver = chooseConnection(QStringLiteral("Основная площадка"));
    QVERIFY(m_loader->Execute());
    // The whole body is compared as text, so even a change in blanks or attribute order counts as
    // a difference.
    QCOMPARE(QString::fromUtf8(m_exchange->requests().last().body),
        QString::fromUtf8(fixture(QStringLiteral("GetDllPathAndMenu.request.xml"))));
}

// The client reads the literal answer envelope, and the fake exchange answers the literal request
// with that same envelope.
void TestPathLoader::readsTheLiteralReply()
{
    const QByteArray literal = fixture(QStringLiteral("GetDllPathAndMenu.response.xml"));
    // A plain server sends the file's bytes untouched. The marker {base} therefore stays in the
    // addresses, and the expected paths contain it literally: the loader passes addresses on
    // without examining them.
    testsupport::HttpServer locator;
    locator.setReply(QStringLiteral("/scripts/PathLoaderSrv.dll/soap/IPathLoaderSrv"),
        testsupport::HttpReply::ok(literal, "text/xml; charset=utf-8"));
    locator.start();
    m_loader->setPathLoaderURL({ locator.url(QStringLiteral("/scripts/PathLoaderSrv.dll")).toString() });
    auto driver = chooseConnection(QStringLiteral("Резервная площадка"));
    QVERIFY(m_loader->Execute());
    QCOMPARE(m_loader->Paths(),
        QStringList(
            { "{base}/reserve", "{base}/reserve/update", "{base}/reserve/login", "{base}/reserve/notices" }));

    // The second half leaves the loader out and posts the literal request straight to the fake
    // exchange, which shows that the fake and the file agree.
    QNetworkAccessManager manager;
    QNetworkRequest request(m_exchange->serviceUrl(service));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"urn:uPathLoaderIntf-IPathLoaderSrv#GetDllPathAndMenu\"");
    QNetworkReply* reply = manager.post(request, fixture(QStringLiteral("GetDllPathAndMenu.request.xml")));
    // The spy is attached after the post but misses nothing, since the reply can finish only once
    // the event loop runs.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    // The exchange fills in its real address, which changes with the port. Turning it back into
    // the marker makes the answer comparable with the file.
    const QString answer
        = QString::fromUtf8(reply->readAll()).replace(baseOf(*m_exchange), QStringLiteral("{base}"));
    reply->deleteLater();
    QCOMPARE(answer, QString::fromUtf8(literal));
}

void TestPathLoader::userChoosesAmongSeveralConnections()
{
    m_loader->setMenuID(QStringLiteral("several"));
    // Stays zero if the menu is not driven, so the check of the height would fail as well.
    int threeLineHeight = 0;
    auto driver = chooseConnection(QStringLiteral("Резервная площадка"), &threeLineHeight);
    QVERIFY(m_loader->Execute());
    QVERIFY(driver.done());
    const QString base = baseOf(*m_exchange) + QStringLiteral("/reserve");
    QCOMPARE(m_loader->MenuCaption(), QStringLiteral("Резервная площадка"));
    // The addresses belong to the second connection, all under /reserve, which shows that the
    // choice and not the first line decides.
    QCOMPARE(m_loader->Paths(), QStringList({ base, base + "/update", base + "/login", base + "/notices" }));
    QCOMPARE(m_loader->BasePath(), base);
    QCOMPARE(threeLineHeight, 141 + 40); // one button more than the form's two places
}

void TestPathLoader::menuClosedGivesUp()
{
    m_loader->setMenuID(QStringLiteral("several"));
    auto driver = ModalDialogDriver::of<TfmPathLoaderMenu>(
        QStringLiteral("fmPathLoaderMenu"), [](TfmPathLoaderMenu* menu) { menu->reject(); });
    // Closing the menu is the user's decision and not a failure: Execute gives false, but the
    // error message stays empty.
    QVERIFY(!m_loader->Execute());
    QVERIFY(m_loader->Paths().isEmpty());
    QCOMPARE(m_loader->BasePath(), QString());
    QCOMPARE(m_loader->ErrorMessage(), QString());
}

void TestPathLoader::emptyMenuGivesUp()
{
    // The call succeeds but offers no connection. There is nothing to choose from, so no menu
    // opens and no driver is set up.
    answerNext(*m_exchange, true, QString(), QString());
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QString());
}

void TestPathLoader::incompleteReplyIsAWordedError_data()
{
    QTest::addColumn<QString>("paths");
    QTest::addColumn<QString>("error");
    // B is the second caption, so the second line of addresses is needed, and there is only one
    // line.
    QTest::newRow("no line for the choice")
        << "a\tb\tc\td"
        << "Сервер подключения не передал адреса сервисов для подключения «B»";
    // Here the second line exists but splits into b0, b1 and b2, which is 3 of the 4 addresses
    // required.
    QTest::newRow("three addresses") << "a\tb\tc\td\nb0\tb1\tb2"
                                     << "Сервер подключения передал для подключения «B» неполный список "
                                        "адресов сервисов: 3 из 4";
}

void TestPathLoader::incompleteReplyIsAWordedError()
{
    QFETCH(QString, paths);
    QFETCH(QString, error);
    answerNext(*m_exchange, true, QStringLiteral("A\nB"), paths);
    auto driver = chooseConnection(QStringLiteral("B"));
    // An incomplete reply leaves Execute as an exception and not as a false result, so a caller
    // has to be ready for both.
    try {
        m_loader->Execute();
        QFAIL("an incomplete reply was accepted");
    } catch (const PathLoaderReplyError& e) {
        QCOMPARE(e.message(), error);
    }
    // Nothing of the incomplete line is kept; the results stay as empty as before the call.
    QVERIFY(m_loader->Paths().isEmpty());
    QCOMPARE(m_loader->BasePath(), QString());
}

void TestPathLoader::firstLocatorFailsSecondAnswers()
{
    // The fault is used up by the first locator. The second setting leads to the same exchange,
    // which then answers as usual, hence two calls and a base address.
    failNextAnswer(*m_exchange, { { "kind", "http" }, { "status", 503 } });
    Settings::set(Setting::LocatorHost, hostOf(*m_exchange));
    Settings::set(Setting::LocatorAddress, hostOf(*m_exchange));
    m_loader->setPathLoaderURLType(TPathLoader::plDefault);
    // No driver closes the connection dialog here, so this returns only because the failure of the
    // first locator does not stop the attempt.
    QVERIFY(m_loader->Execute());
    QCOMPARE(m_exchange->calls().count(), 2);
    QCOMPARE(m_loader->BasePath(), baseOf(*m_exchange));
}

void TestPathLoader::onlyTheLastLocatorsFailureIsShown_data()
{
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("two locators") << "";
    // A line of blanks must not count as the last locator. If it did, its failure would replace
    // the 503.
    QTest::newRow("trailing blank line") << "   ";
}

void TestPathLoader::onlyTheLastLocatorsFailureIsShown()
{
    QFETCH(QString, lastLine);
    // Added first and therefore served second: the fault put in front afterwards answers the first
    // locator, and this 503 is left for the last one.
    failNextAnswer(*m_exchange, { { "kind", "http" }, { "status", 503 } });
    failNextAnswer(*m_exchange, { { "kind", "soapFault" }, { "string", "first" } }); // the first locator's
    // The empty entry in the middle has to be skipped as well, which the count of two calls at the
    // end confirms.
    QStringList urls { locatorOf(*m_exchange), QString(), locatorOf(*m_exchange) };
    if (!lastLine.isEmpty())
        urls.append(lastLine);
    m_loader->setPathLoaderURL(urls);
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    // The text of the first locator's fault does not appear; the failure that came last has
    // replaced it.
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("(503) Сервис недоступен"));
    QCOMPARE(m_exchange->calls().count(), 2);
}

void TestPathLoader::failuresAreWorded_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    const QString connectionError = QStringLiteral("Ошибка соединения");
    // A small table that becomes one row per status. Each expected text is built from it as the
    // number in brackets and the wording, for example "(404) Ресурс не найден".
    const struct {
        int status;
        const char* text;
    } statuses[] = { { 400, "Плохой запрос" }, { 401, "Не авторизован" }, { 403, "Запрещено" },
        { 404, "Ресурс не найден" }, { 407, "Необходима авторизация прокси" },
        { 408, "Время ожидания истекло" }, { 500, "Внутренняя ошибка сервера" }, { 502, "Плохой шлюз" },
        { 503, "Сервис недоступен" } };
    for (const auto& s : statuses) {
        QTest::addRow("HTTP %d", s.status)
            << QJsonObject { { "kind", "http" }, { "status", s.status } }
            << QStringLiteral("(%1) %2").arg(s.status).arg(QString::fromUtf8(s.text)) << connectionError;
    }
    // The transport's own text: the reason phrase the server sent.
    QTest::newRow("HTTP status not in the table")
        << QJsonObject { { "kind", "http" }, { "status", 418 } } << "(418) Status" << connectionError;
    // A fault brings its own text and no HTTP status, so no number stands before it.
    QTest::newRow("SOAP fault") << QJsonObject { { "kind", "soapFault" }, { "string", "Access violation" } }
                                << "Access violation" << connectionError;
}

void TestPathLoader::failuresAreWorded()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, error);
    QFETCH(QString, status);
    failNextAnswer(*m_exchange, fault);
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    // The detailed text is found in the loader, while the dialog's status line shows the general
    // heading for a failed connection.
    QCOMPARE(m_loader->ErrorMessage(), error);
    QCOMPARE(seen.status, status);
    QVERIFY(m_loader->Paths().isEmpty());
}

// The locator's own explanation is shown as it came, without a code.
void TestPathLoader::locatorAnsweredFalse()
{
    m_loader->setMenuID(QStringLiteral("refused"));
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("Для приложения не настроено ни одного подключения"));
    // The heading differs from that of a failed connection: the locator was reached and did
    // answer, but with a refusal.
    QCOMPARE(seen.status, QStringLiteral("Ошибка обработки запроса на подключение"));
    // This code sets a refusal apart from transport failures, which give the HTTP status or 0.
    QCOMPARE(seen.code, -1);
}

void TestPathLoader::malformedAnswer()
{
    failNextAnswer(*m_exchange, { { "kind", "malformed" } });
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    // The wording comes from whatever read the broken answer, so the test asks only for some text,
    // and for no bracketed number in front of it.
    QVERIFY(!m_loader->ErrorMessage().isEmpty());
    QVERIFY(!m_loader->ErrorMessage().startsWith(u'('));
    QCOMPARE(seen.code, 0);
    QCOMPARE(seen.status, QStringLiteral("Ошибка соединения"));
}

// Every answer is cut off (the network layer retries a connection closed before any answer once).
void TestPathLoader::connectionReset()
{
    // The whole reply list is replaced and "once" is left out, so a repeated request meets the
    // same reset. With a single fault the retry would get a good answer and the failure would not
    // show.
    m_exchange->scenario().setReplies(
        service, operation, QJsonArray { QJsonObject { { "fault", QJsonObject { { "kind", "reset" } } } } });
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("Соединение с сервером было сброшено"));
    QCOMPARE(seen.status, QStringLiteral("Ошибка соединения"));
}

void TestPathLoader::unreachableLocator()
{
    // The connection is refused before any HTTP exchange, so the text has no status number.
    m_loader->setPathLoaderURL(
        { QStringLiteral("http://127.0.0.1:%1/scripts/PathLoaderSrv.dll").arg(testsupport::closedPort()) });
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("Невозможно установить соединение с сервером"));
}

// A locator that takes the call and never answers: the channel's time-out ends the attempt.
void TestPathLoader::noAnswerWithinTheTimeout()
{
    // The limit of 300 ms is far below the delay of 5000 ms, so the time-out ends the attempt long
    // before the answer is due.
    Settings::set(Setting::SoapTimeoutMs, 300);
    failNextAnswer(*m_exchange, { { "kind", "delay" }, { "ms", 5000 } });
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("The operation timed out"));
    QCOMPARE(seen.code, 0);
}

// A URL list without a single address still ends the attempt with a failure.
void TestPathLoader::noLocatorUrl()
{
    // One entry consists of blanks and the other is empty. Both are passed over, which leaves no
    // locator to ask.
    m_loader->setPathLoaderURL({ QStringLiteral("  "), QString() });
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("Не задан адрес сервера подключения"));
    // The failure arises without any request, so the exchange has recorded no call.
    QCOMPARE(m_exchange->calls().count(), 0);
}

// "Прервать" abandons the running attempt: its late answer changes nothing; "Попробовать снова"
// starts a new attempt, whose answer closes the dialog.
void TestPathLoader::abortedAttemptIsIgnoredAndTryAgainSucceeds()
{
    // A complete, successful reply held back for 400 ms. If it were accepted after all, its
    // caption would turn up as MenuCaption, which the last line of this test compares with the
    // usual one.
    m_exchange->scenario().prependReply(service, operation,
        { { "once", true }, { "return", true },
            { "out", QJsonObject { { "Menu", "Поздний ответ" }, { "Paths", "x\tx\tx\tx" }, { "Msg", "" } } },
            { "fault", QJsonObject { { "kind", "delay" }, { "ms", 400 } } } });
    auto driver = ModalDialogDriver::of<TfmPathLoaderConnection>(
        QStringLiteral("fmPathLoaderConnection"), [this](TfmPathLoaderConnection* dialog) {
            // Aborting makes sense only while an attempt is running, and the dialog may be visible
            // a little earlier.
            QTRY_VERIFY(dialog->InProcess());
            named<QPushButton>(*dialog, "btnAbort")->click();
            // Checked directly after the click: the dialog changes its mode at once and does not
            // wait for the worker, which is still in its call.
            QCOMPARE(dialog->showMode(), TfmPathLoaderConnection::smAborted);
            QCOMPARE(named<QLabel>(*dialog, "lblStatus")->text(),
                QStringLiteral("Соединение прервано пользователем"));
            QVERIFY(!dialog->InProcess());
            QTRY_COMPARE_WITH_TIMEOUT(components::liveWorkerCount(), 0, 10000); // its answer came and went
            // Compared a second time now that the late answer has arrived, since this is the
            // moment at which it could have changed the mode or closed the dialog.
            QCOMPARE(dialog->showMode(), TfmPathLoaderConnection::smAborted);
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_exchange->calls().count(), 1);
            // The delayed reply was good for one call, so this attempt gets the ordinary answer
            // and the dialog closes by itself.
            named<QPushButton>(*dialog, "btnTryAgain")->click();
        });
    QVERIFY(m_loader->Execute());
    QVERIFY(driver.done());
    QCOMPARE(m_loader->MenuCaption(), QStringLiteral("ЗОКР"));
}

// The dialog closed during a call is freed at once; its worker ends later by itself and its answer
// reaches nobody.
void TestPathLoader::closingWhileConnectingGivesUp()
{
    // The delay of 1500 ms is long enough for the worker still to be in its call when Execute has
    // returned.
    failNextAnswer(*m_exchange, { { "kind", "delay" }, { "ms", 1500 } });
    auto driver = ModalDialogDriver::of<TfmPathLoaderConnection>(
        QStringLiteral("fmPathLoaderConnection"), [this](TfmPathLoaderConnection* dialog) {
            QTRY_VERIFY(dialog->InProcess());
            // The dialog is closed only after the request has arrived, so the worker is certainly
            // waiting for an answer.
            QVERIFY(m_exchange->requests().waitForCount(1));
            dialog->reject();
        });
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QString());
    // Execute does not wait for the worker it leaves behind, so exactly one is still alive here.
    // The next line gives it time to end.
    QCOMPARE(components::liveWorkerCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(components::liveWorkerCount(), 0, 10000);
}

void TestPathLoader::throughAuthenticatingProxy_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("HTTP") << false;
    QTest::newRow("HTTPS through a tunnel") << true;
}

void TestPathLoader::throughAuthenticatingProxy()
{
    QFETCH(bool, tls);
    if (tls)
        serveTls();
    testsupport::HttpProxy proxy(proxyUser, proxyPassword);
    proxy.start();
    // The proxy is given as host and port without a scheme, and the name and password are set
    // separately.
    m_loader->setProxy(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    m_loader->setProxyUserName(proxyUser);
    m_loader->setProxyPassword(proxyPassword);

    QVERIFY(m_loader->Execute());
    QCOMPARE(m_loader->BasePath(), baseOf(*m_exchange));
    // The number of visits is left open, because a first request without credentials may be turned
    // away before the accepted one. For the same reason the last visit is the one examined.
    QVERIFY(proxy.visits().count() >= 1);
    const testsupport::ProxyVisit visit = proxy.visits().last();
    QVERIFY(visit.authorised);
    // Plain HTTP is handed to the proxy as the request itself. For HTTPS the proxy sees just the
    // CONNECT that opens the tunnel, since the request inside is encrypted.
    QCOMPARE(visit.method, tls ? QByteArray("CONNECT") : QByteArray("POST"));
    // The triple comes back as it went in.
    QCOMPARE(m_loader->Proxy(), QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    QCOMPARE(m_loader->ProxyUserName(), proxyUser);
    QCOMPARE(m_loader->ProxyPassword(), proxyPassword);
}

void TestPathLoader::proxyRefusesWrongPassword()
{
    testsupport::HttpProxy proxy(proxyUser, proxyPassword);
    proxy.start();
    m_loader->setProxy(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    m_loader->setProxyUserName(proxyUser);
    m_loader->setProxyPassword(QStringLiteral("не тот"));
    ErrorSeen seen;
    auto driver = closeOnError(seen);
    QVERIFY(!m_loader->Execute());
    QCOMPARE(m_loader->ErrorMessage(), QStringLiteral("(407) Необходима авторизация прокси"));
    // The proxy's own status reaches the dialog as the error code.
    QCOMPARE(seen.code, 407);
    // The proxy turned the request away, so the locator behind it was not asked.
    QCOMPARE(m_exchange->calls().count(), 0);
}

HV_TEST_MAIN(TestPathLoader)
#include "tst_pathloader.moc"
