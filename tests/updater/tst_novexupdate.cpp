#include "support/TestMain.h"

#include "UpdaterProbe.h"

#include "fakes/download/DownloadServer.h"
#include "fakes/download/FakeInstallation.h"
#include "fakes/download/SignedInstaller.h"
#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "platform/gui/Desktop.h"
#include "soap/SoapExchange.h"
#include "support/HttpProxy.h"
#include "support/RawTcpServer.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"
#include "updater/NovexMain.h"
#include "updater/ProgramRestart.h"
#include "updater/unMain.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <unistd.h>

using fakes::DownloadServer;
using fakes::signerSpec;
using platform::MsgIcon;
using platform::MsgResult;
using testsupport::CertificateSpec;
using testsupport::HttpProxy;
using testsupport::KeyUsage;
using testsupport::TestCa;
using testsupport::TestCertificate;

using updaterprobe::child;
using updaterprobe::logTexts;
using updaterprobe::ProxyPassword;
using updaterprobe::ProxyUser;

namespace {

const QString Caption = QStringLiteral("Обновление ПМ Harvella");

const QString TextStarted = QStringLiteral("Начато получение обновления");
const QString TextDownloadError = QStringLiteral("Ошибка при получении обновления");
const QString TextDownloaded = QStringLiteral("Получение обновления завершено");
const QString TextInstallStarted = QStringLiteral("Начата установка обновления");
const QString TextInstallError = QStringLiteral("Ошибка установки обновления");

} // namespace

// Novex against a download server: started with the ten parameters Harvella writes, it downloads,
// checks and runs the installer, and starts the program again; every failure gives its box and log.
class TestNovexUpdate : public QObject {
    Q_OBJECT
private:
    testsupport::TempFolder m_root;
    TestCa m_release { QStringLiteral("Release CA") };
    TestCertificate m_signer;
    QByteArray m_defaultCas;
    std::unique_ptr<DownloadServer> m_server;
    std::unique_ptr<HttpProxy> m_proxy;

    QString path(const QString& name) const { return m_root.filePath(name); }
    QString program() const { return path(QStringLiteral("program")); }
    QString documents() const { return path(QStringLiteral("Documents")); }
    QString cache() const { return path(QStringLiteral("cache")); }
    QString installerRecord() const { return path(QStringLiteral("installer.record")); }
    QString programRecord() const { return path(QStringLiteral("program.record")); }
    QString logFile() const { return QDir(program()).filePath(QStringLiteral("update.log")); }

    QByteArray installer(int exitCode = 0) const
    {
        return fakes::signedInstaller(fakes::fakeInstaller(installerRecord(), exitCode), m_signer);
    }

    // What Harvella writes and Novex reads: the line, and the password through the environment.
    std::unique_ptr<TfmMain> novex(
        const QUrl& url, bool throughProxy = false, const QString& password = ProxyPassword)
    {
        UpdaterCommandLine line;
        line.ModuleName = QStringLiteral("Harvella");
        line.CurVersion = QStringLiteral("1.0.28.0");
        line.ActVersion = QStringLiteral("1.0.29.0");
        if (throughProxy) {
            const auto proxy
                = UpdaterCommandLine::splitProxy(QStringLiteral("127.0.0.1:%1").arg(m_proxy->port()));
            line.ProxyServer = proxy.host;
            line.ProxyPort = proxy.port;
            line.ProxyUser = ProxyUser;
            line.ProxyPass = password;
        }
        line.InitialDir = program() + QLatin1Char('/');
        line.DownloadURL = url.toString();
        line.Language = QStringLiteral("ru");
        const QProcessEnvironment environment = line.environment(QProcessEnvironment::systemEnvironment());
        const QString variable = UpdaterCommandLine::passwordVariable();
        if (environment.contains(variable))
            qputenv(variable.toLatin1().constData(), environment.value(variable).toUtf8());
        const std::optional<UpdaterCommandLine> parameters = readNovexParameters(line.arguments());
        if (!parameters)
            qFatal("Novex refused the line Harvella wrote");
        auto window = std::make_unique<TfmMain>(*parameters, UpdaterFolders { documents(), cache() });
        window->show();
        return window;
    }

    // Everything a download leaves behind is gone: the attempt's file and the private folders.
    void verifyNoDownloadLeft()
    {
        QTRY_VERIFY(QDir(documents()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(cache()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void verifyInstalledAndRestarted(TfmMain& window, const testsupport::MessageBoxScript& boxes)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 20000);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Установка обновления завершена"));
        QCOMPARE(boxes.shown()[0].icon, MsgIcon::Information);
        QCOMPARE(boxes.shown()[0].caption, Caption);
        QVERIFY(boxes.shown()[0].systemModal);
        QCOMPARE(fakes::readRecord(installerRecord()),
            (QStringList { "arg:/verysilent", "arg:/dir=" + program() + "/", "password:unset", "exit:0" }));
        QTRY_COMPARE(fakes::readRecord(programRecord()),
            QStringList { QStringLiteral("started:%1:0").arg(geteuid()) });
        QVERIFY(!QFile::exists(logFile()));
        QVERIFY(!QFile::exists(QDir(program()).filePath(QStringLiteral("Novex"))));
        verifyNoDownloadLeft();
    }

private slots:
    void initTestCase()
    {
        platform::FormatSettings::installDefaults();
        m_defaultCas = soap::HttpExchange::defaultCaCertificates();
        m_signer = m_release.issue(signerSpec({ "codeSigning" }));
        m_root.write(QStringLiteral("trust/release.pem"), m_release.certificate().pem());
        platform::Settings::set(platform::Setting::InstallerTrustFolder, path(QStringLiteral("trust")));
    }

    void init()
    {
        for (const QString& folder : { program(), documents(), cache() })
            QDir(folder).removeRecursively();
        QFile::remove(installerRecord());
        QFile::remove(programRecord());
        QVERIFY(QDir().mkpath(program()));
        fakes::writeFakeProgram(QDir(program()).filePath(QStringLiteral("Harvella")), programRecord());
        m_root.write(QStringLiteral("program/Novex"), "stale updater");
        // The restarted program is a real fake program, started as the desktop starts programs.
        platform::Desktop::setHook({});
        m_server = std::make_unique<DownloadServer>();
        m_proxy = std::make_unique<HttpProxy>(ProxyUser, ProxyPassword);
        m_proxy->start();
    }

    void cleanup()
    {
        m_proxy.reset();
        m_server.reset();
        soap::HttpExchange::setDefaultCaCertificates(m_defaultCas);
        testsupport::installStrictHooks();
        for (const auto setting : { platform::Setting::DownloadBound, platform::Setting::InstallerTimeoutMs })
            platform::Settings::set(setting, platform::Settings::info(setting).defaultValue);
    }

    void updatesEndToEnd_data()
    {
        QTest::addColumn<int>("delivery");
        QTest::addColumn<bool>("redirected");
        QTest::addColumn<bool>("throughProxy");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("padding");
        using D = DownloadServer::Delivery;
        QTest::newRow("direct, with length") << int(D::WithLength) << false << false << false << 0;
        QTest::newRow("direct, chunked") << int(D::Chunked) << false << false << false << 0;
        QTest::newRow("direct, until close") << int(D::UntilClose) << false << false << false << 0;
        QTest::newRow("direct, redirected") << int(D::WithLength) << true << false << false << 0;
        QTest::newRow("direct, large body")
            << int(D::WithLength) << false << false << false << 8 * 1024 * 1024;
        QTest::newRow("through the proxy") << int(D::WithLength) << false << true << false << 0;
        QTest::newRow("through the proxy, redirected, chunked")
            << int(D::Chunked) << true << true << false << 0;
        QTest::newRow("https direct") << int(D::WithLength) << false << false << true << 0;
        QTest::newRow("https through the proxy") << int(D::WithLength) << false << true << true << 0;
    }
    void updatesEndToEnd()
    {
        QFETCH(int, delivery);
        QFETCH(bool, redirected);
        QFETCH(bool, throughProxy);
        QFETCH(bool, tls);
        QFETCH(int, padding);
        const TestCa tlsCa(QStringLiteral("Download TLS CA"));
        if (tls) {
            m_server->setTls(tlsCa.issue(CertificateSpec::tlsServer()).tlsIdentity());
            soap::HttpExchange::setDefaultCaCertificates(m_defaultCas + tlsCa.certificate().pem());
        }
        // A shell script ignores what follows its "exit": the padding makes the download large.
        QByteArray script = fakes::fakeInstaller(installerRecord());
        script += QByteArray(padding, '#');
        m_server->publish(QStringLiteral("/files/Harvella-1.0.29"), fakes::signedInstaller(script, m_signer),
            DownloadServer::Delivery(delivery));
        if (redirected)
            m_server->redirect(QStringLiteral("/Harvella"), QStringLiteral("/files/Harvella-1.0.29"));
        m_server->start();

        auto window = novex(m_server->url(redirected ? QStringLiteral("/Harvella")
                                                     : QStringLiteral("/files/Harvella-1.0.29")),
            throughProxy);
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        child<QPushButton>(*window, "btUpdate")->click();
        verifyInstalledAndRestarted(*window, boxes);

        if (throughProxy) {
            // Asked for credentials, the download answers with Basic, UTF-8 encoded.
            QVERIFY(m_proxy->visits().count() >= 1);
            QVERIFY(m_proxy->visits().last().authorised);
            QCOMPARE(m_proxy->visits().last().user, ProxyUser);
        } else {
            QCOMPARE(m_proxy->visits().count(), 0);
        }
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("404") << "404";
        QTest::newRow("500") << "500";
        QTest::newRow("connection closed early") << "early close";
        QTest::newRow("no data within the read time-out") << "stall";
        QTest::newRow("no response within the read time-out") << "no answer";
        QTest::newRow("TLS handshake not done within the connect time-out") << "no handshake";
        QTest::newRow("declared length beyond the bound") << "declared too large";
        QTest::newRow("body beyond the bound") << "too large";
        QTest::newRow("proxy refuses the password") << "proxy password";
        QTest::newRow("proxy refuses the password for a tunnel") << "proxy password, https";
        QTest::newRow("redirect from https to http") << "less safe redirect";
    }
    void downloadFailures()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("/Harvella");
        const QByteArray body = installer();
        bool throughProxy = false;
        if (kind == QLatin1String("404"))
            m_server->fail(name, 404);
        else if (kind == QLatin1String("500"))
            m_server->fail(name, 500);
        else if (kind == QLatin1String("early close"))
            m_server->closeAfter(name, body, body.size() / 2);
        else if (kind == QLatin1String("stall"))
            m_server->stallAfter(name, body, 100);
        else if (kind == QLatin1String("no answer"))
            m_server->neverAnswer(name);
        else if (kind == QLatin1String("declared too large"))
            m_server->declareLength(name, Q_INT64_C(5) * 1024 * 1024 * 1024, body);
        else if (kind == QLatin1String("too large")) {
            platform::Settings::set(platform::Setting::DownloadBound, body.size() - 1);
            m_server->publish(name, body, DownloadServer::Delivery::Chunked);
        } else if (kind.startsWith(QLatin1String("proxy password"))) {
            m_server->publish(name, body);
            throughProxy = true;
        }
        if (kind == QLatin1String("less safe redirect") || kind == QLatin1String("proxy password, https")) {
            const TestCa tlsCa(QStringLiteral("Download TLS CA"));
            m_server->setTls(tlsCa.issue(CertificateSpec::tlsServer()).tlsIdentity());
            soap::HttpExchange::setDefaultCaCertificates(m_defaultCas + tlsCa.certificate().pem());
        }
        DownloadServer plain;
        if (kind == QLatin1String("less safe redirect")) {
            plain.publish(name, body);
            plain.start();
            m_server->redirect(name, plain.url(name).toString());
        }
        m_server->start();
        // Accepts connections and never says a word: TLS never gets past the client's hello.
        testsupport::RawTcpServer silent;
        silent.start();
        QUrl url = m_server->url(name);
        if (kind == QLatin1String("no handshake"))
            url = QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(silent.port()).arg(name));

        auto window = novex(url, throughProxy, QStringLiteral("wrong"));
        // Only the connect time-out can end a handshake that never ends.
        window->setDownloadTimeouts(1000, kind == QLatin1String("no handshake") ? 3600 * 1000 : 1000);
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        auto* update = child<QPushButton>(*window, "btUpdate");
        auto* exit = child<QPushButton>(*window, "btExit");
        update->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("При получении обновления возникла ошибка"));
        QCOMPARE(boxes.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(boxes.shown()[0].caption, Caption);
        QTRY_COMPARE(exit->text(), QStringLiteral("Выход"));
        QVERIFY(update->isEnabled());
        QVERIFY(!child<QProgressBar>(*window, "prbDownload")->isVisible());
        QVERIFY(child<QStatusBar>(*window, "stbState")->currentMessage().isEmpty());
        QCOMPARE(logTexts(logFile()), (QStringList { TextStarted, TextDownloadError }));
        QVERIFY(fakes::readRecord(installerRecord()).isEmpty());
        verifyNoDownloadLeft();
        if (kind == QLatin1String("less safe redirect"))
            QCOMPARE(plain.requests().count(), 0);
        if (kind.startsWith(QLatin1String("proxy password"))) {
            QVERIFY(!m_proxy->visits().last().authorised);
            QCOMPARE(m_server->requests().count(), 0);
        }
    }

    // An installer that is not accepted never runs; one that fails is not taken for success.
    void installerNotInstalled_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("runs");
        const QByteArray script = fakes::fakeInstaller(installerRecord());
        QTest::newRow("unsigned") << script << false;
        QByteArray tampered = installer();
        tampered[20] = '#';
        QTest::newRow("tampered") << tampered << false;
        QTest::newRow("signed by an untrusted CA") << fakes::signedInstaller(
            script, TestCa(QStringLiteral("Stranger")).issue(signerSpec({ "codeSigning" })))
                                                   << false;
        QTest::newRow("signed for S/MIME only")
            << fakes::signedInstaller(script, m_release.issue(signerSpec({ "emailProtection" }))) << false;
        QTest::newRow("installer fails") << installer(3) << true;
    }
    void installerNotInstalled()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, runs);
        m_server->publish(QStringLiteral("/Harvella"), file);
        m_server->start();
        auto window = novex(m_server->url(QStringLiteral("/Harvella")));
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        auto* update = child<QPushButton>(*window, "btUpdate");
        auto* exit = child<QPushButton>(*window, "btExit");
        update->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 20000);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Обновление не установлено"));
        QCOMPARE(boxes.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(boxes.shown()[0].caption, Caption);
        QCOMPARE(exit->text(), QStringLiteral("Выход"));
        QVERIFY(!update->isEnabled());
        QVERIFY(child<QStatusBar>(*window, "stbState")->currentMessage().isEmpty());
        QCOMPARE(logTexts(logFile()),
            (QStringList { TextStarted, TextDownloaded, TextInstallStarted, TextInstallError }));
        QCOMPARE(fakes::readRecord(installerRecord()).contains(QStringLiteral("exit:3")), runs);
        if (!runs)
            QVERIFY(fakes::readRecord(installerRecord()).isEmpty());
        QVERIFY(fakes::readRecord(programRecord()).isEmpty());
        QVERIFY(QFile::exists(QDir(program()).filePath(QStringLiteral("Novex"))));
        verifyNoDownloadLeft();
        exit->click();
        QVERIFY(!window->isVisible());
    }

    // The installer runs while the window goes on handling events, which cannot be closed meanwhile;
    // one that does not end by the bound is stopped and reported as not installed.
    void hungInstallerEndsAtTheBound()
    {
        platform::Settings::set(platform::Setting::InstallerTimeoutMs, 1000);
        m_server->publish(QStringLiteral("/Harvella"),
            fakes::signedInstaller(fakes::hangingInstaller(installerRecord()), m_signer));
        m_server->start();
        auto window = novex(m_server->url(QStringLiteral("/Harvella")));
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        auto* update = child<QPushButton>(*window, "btUpdate");
        auto* exit = child<QPushButton>(*window, "btExit");
        update->click();
        QTRY_COMPARE_WITH_TIMEOUT(fakes::readRecord(installerRecord()), QStringList { "started" }, 20000);
        QCOMPARE(child<QStatusBar>(*window, "stbState")->currentMessage(),
            QStringLiteral("Идёт установка обновления..."));
        QVERIFY(!exit->isEnabled());
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 20000);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Обновление не установлено"));
        QCOMPARE(boxes.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(logTexts(logFile()),
            (QStringList { TextStarted, TextDownloaded, TextInstallStarted, TextInstallError }));
        QVERIFY(fakes::readRecord(programRecord()).isEmpty());
        QCOMPARE(exit->text(), QStringLiteral("Выход"));
        QVERIFY(exit->isEnabled());
        QVERIFY(!update->isEnabled());
        verifyNoDownloadLeft();
        exit->click();
        QVERIFY(!window->isVisible());
    }

    // Abort while the transfer runs, then a new attempt that installs; the stopped attempt
    // cannot interfere with it.
    void abortThenUpdateAgain()
    {
        const QByteArray body = installer();
        m_server->stallAfter(QStringLiteral("/Harvella"), body, 1000);
        m_server->start();
        auto window = novex(m_server->url(QStringLiteral("/Harvella")));
        auto* update = child<QPushButton>(*window, "btUpdate");
        auto* exit = child<QPushButton>(*window, "btExit");
        auto* progress = child<QProgressBar>(*window, "prbDownload");
        update->click();
        QVERIFY(!update->isEnabled());
        QCOMPARE(exit->text(), QStringLiteral("Прервать"));
        QTRY_COMPARE(progress->maximum(), body.size());
        QTRY_COMPARE(progress->value(), 1000);

        exit->click();
        QCOMPARE(child<QStatusBar>(*window, "stbState")->currentMessage(),
            QStringLiteral("Установка обновления прервана..."));
        QCOMPARE(exit->text(), QStringLiteral("Выход"));
        QVERIFY(update->isEnabled());
        QVERIFY(!progress->isVisible());
        QCOMPARE(logTexts(logFile()), QStringList { TextStarted });
        QTRY_VERIFY(QDir(documents()).entryList(QDir::Files).isEmpty());

        m_server->publish(QStringLiteral("/Harvella"), body);
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        update->click();
        verifyInstalledAndRestarted(*window, boxes);
    }

    // Started as root on behalf of a user (sudo, pkexec), Novex starts the program as that user.
    void restartsAsTheInvokingUser()
    {
        if (geteuid() != 0)
            QSKIP("needs root");
        // Only a folder the user can enter and a record it can write.
        QTemporaryDir shared(QStringLiteral("/tmp/novex-restart-XXXXXX"));
        QVERIFY(shared.isValid());
        QFile::setPermissions(shared.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
                | QFile::ExeOther);
        const QString record = shared.filePath(QStringLiteral("program.record"));
        const QString programFile = shared.filePath(QStringLiteral("Harvella"));
        fakes::writeFakeProgram(programFile, record);
        QString reason;
        const bool started = [&] {
            const testsupport::ScopedVariable invokingUser("SUDO_UID", "65534");
            return restartProgram(programFile, &reason);
        }();
        QVERIFY2(started, qPrintable(reason));
        QTRY_COMPARE(fakes::readRecord(record), QStringList { QStringLiteral("started:65534:0") });
    }
};

HV_TEST_MAIN(TestNovexUpdate)
#include "tst_novexupdate.moc"
