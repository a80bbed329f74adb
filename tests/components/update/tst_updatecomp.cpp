// The version check against the fake exchange: the wait window and its worker, the reply codes and
// their boxes, the download-link request, the per-user updater copy and the start of Novex with its
// exact arguments and environment.
#include "support/HttpProxy.h"
#include "support/LoopbackServer.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"
#include "support/XmlCompare.h"

#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"

#include "components/common/WorkerThread.h"
#include "components/update/Novex.h"
#include "components/update/NovexSplashForm.h"
#include "components/updatercommandline/UpdaterCommandLine.h"
#include "platform/ProgramVersion.h"
#include "platform/gui/Desktop.h"
#include "soap/SoapError.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <memory>

using fakeexchange::FakeExchange;
using fakeexchange::Scenario;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using update::TUpdateComp;

namespace {

const QString updateService = QStringLiteral("IUpdateSrv");
const QString passwordVariable = UpdaterCommandLine::passwordVariable();

// Text that does not parse gives an empty object without an error, so a slip in a scripted reply
// shows later, as a reply without its fields.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// The version check with a version block of the test's choosing.
class VersionedUpdateComp : public TUpdateComp {
public:
    // Expected texts, paths and arguments in the tests repeat these two values. A test may change
    // them until Execute() runs, as missingParameter() does after setUp().
    QString moduleName = QStringLiteral("Harvella");
    QString version = QStringLiteral("1.0.28.0");

protected:
    // Copies the fields when the base class asks for them, not at construction, which is why later
    // changes to them still count.
    void ReadVersionInfo() override
    {
        FModuleName = moduleName;
        FCurVersion = version;
    }
};

// The folder of the running program, as the updater receives it.
QString programFolderParameter()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

// An address where nothing listens.
QString deadAddress()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedPort());
}

} // namespace

// One fake exchange serves the whole run and is reset before each test; the home folder and the
// record of started programs are new each time. Execute() shows boxes and a wait window and may
// start a program, so a test scripts its answers beforehand and afterwards compares the boxes, the
// recorded calls and m_started.
class TestUpdateComp : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_exchange { QStringLiteral("update.json") };
    std::unique_ptr<testsupport::TempFolder> m_home;
    QList<platform::DesktopRequest> m_started;

    QString baseUrl() const { return m_exchange.baseUrl(); }

    // The software id picks the fake's behaviour: "current" and "outdated", for instance, give the
    // two main answers. A test may call setServerPath() again afterwards to point elsewhere.
    void setUp(TUpdateComp& comp, const QString& softwareId)
    {
        comp.setSoftwareID(softwareId);
        comp.setServerPath(baseUrl());
    }

    // The updater copy as PrepareFiles leaves it for a program file named `programName`.
    QString installUpdaterCopy(const QString& programName = QStringLiteral("Harvella"))
    {
        // PrepareFiles() copies the shipped "_Novex" from beside the program to the per-user
        // folder named after the program file. For "HarvellaBeta" that is
        // .qttest/share/ZOKR/HarvellaBeta/Novex. The returned path is built here from that rule,
        // not asked from the component.
        m_home->write(QStringLiteral("program/_Novex"), "#!/bin/sh\n");
        TUpdateComp comp;
        comp.PrepareFiles(m_home->filePath(QStringLiteral("program/")) + programName);
        return m_home->filePath(
            QStringLiteral(".qttest/share/ZOKR/") + programName + QStringLiteral("/Novex"));
    }

    QList<fakeexchange::RecordedCall> callsOf(const QString& operation) const
    {
        QList<fakeexchange::RecordedCall> found;
        for (const fakeexchange::RecordedCall& call : m_exchange->calls().entries()) {
            if (call.operation == operation)
                found.append(call);
        }
        return found;
    }

private slots:
    void initTestCase() { m_exchange.start(); }

    void init()
    {
        // Clears what the test before left in the exchange, on which the exact call and request
        // counts below depend.
        m_exchange.reset();
        // The user's home, and with it the (test-mode) application-data folder ".qttest/share", lives in
        // the test's own folder.
        m_home = std::make_unique<testsupport::TempFolder>();
        // The per-user folder is looked up through HOME, so this has to be set before a component
        // is used; otherwise the files of the real user would be touched.
        qputenv("HOME", m_home->path().toUtf8());
        m_started.clear();
        // Each desktop request is recorded, so a test can compare what Novex would have been
        // started with, and an empty m_started shows that no start was asked for.
        platform::Desktop::setHook([this](const platform::DesktopRequest& request) {
            m_started.append(request);
            return true;
        });
    }

    void cleanup()
    {
        // A worker may outlive Execute(), as after a closed wait window. Waiting for it first
        // keeps a late call or box out of the next test.
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        testsupport::installStrictHooks();
        HV_VERIFY_NO_WINDOWS_LEFT();
    }

    // The worker's request is the literal envelope; the program's own version block is what it sends.
    void checkRequestOnTheWire()
    {
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("outdated"));
        testsupport::MessageBoxScript boxes;
        // With No, Execute() stops after the version check, so exactly one request is on the wire
        // to compare.
        boxes.answer(MsgResult::No);
        QCOMPARE(comp.Execute(), int(update::ucNotUpdated));

        QCOMPARE(m_exchange->requests().count(), 1);
        const testsupport::HttpRequest request = m_exchange->requests().last();
        QCOMPARE(request.path(), QStringLiteral("/soap/IUpdateSrv"));
        QCOMPARE(request.headers.value("SOAPAction"),
            QByteArray("\"urn:UpdateSrvIntf-IUpdateSrv#CheckVersionNew\""));
        HV_COMPARE_XML(request.body,
            fakeexchange::envelopeFixture(
                updateService, QStringLiteral("CheckVersionNew"), QStringLiteral("request")));

        // The plain component reads the program's real version block, and that version must reach
        // the exchange as strVersion. The envelope compared above could not show this, because it
        // was sent with the chosen 1.0.28.0.
        TUpdateComp programOwn;
        setUp(programOwn, QStringLiteral("current"));
        QCOMPARE(programOwn.Execute(), int(update::ucCurrent));
        QCOMPARE(m_exchange->calls().last().params.value(QStringLiteral("strVersion")).toString(),
            platform::ProgramVersion::fileVersion());
    }

    void replyCodes_data()
    {
        QTest::addColumn<QString>("softwareId");
        QTest::addColumn<int>("result");
        // Empty means that no box may appear; replyCodes() then scripts no answer and expects none
        // shown.
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<MsgIcon>("boxIcon");

        QTest::newRow("current") << "current" << int(update::ucCurrent) << QString() << MsgIcon::None;
        QTest::newRow("unknown code goes on")
            << "unknown-code" << int(update::ucCurrent) << QString() << MsgIcon::None;
        QTest::newRow("service message")
            << "refused" << int(update::ucNotUpdated)
            << "Версия программы больше не поддерживается. Обратитесь в службу поддержки ЗОКР"
            << MsgIcon::Error;
    }

    void replyCodes()
    {
        QFETCH(QString, softwareId);
        QFETCH(int, result);
        QFETCH(QString, boxText);
        QFETCH(MsgIcon, boxIcon);
        VersionedUpdateComp comp;
        setUp(comp, softwareId);
        testsupport::MessageBoxScript boxes;
        if (!boxText.isEmpty())
            boxes.answer(MsgResult::Ok);

        QCOMPARE(comp.Execute(), result);

        QCOMPARE(boxes.shown().size(), boxText.isEmpty() ? 0 : 1);
        if (!boxText.isEmpty()) {
            const platform::MessageRequest& box = boxes.shown().first();
            QCOMPARE(box.text, boxText);
            QCOMPARE(box.icon, boxIcon);
            QCOMPARE(box.caption, QStringLiteral("Harvella"));
            QCOMPARE(box.buttons, MsgButtons::Ok);
            QVERIFY(box.systemModal);
        }
        // None of these replies offers a newer version, so the link must not be asked and nothing
        // may start.
        QVERIFY(callsOf(QStringLiteral("GetDownloadLinkNew")).isEmpty());
        QVERIFY(m_started.isEmpty());
    }

    void newerDeclined()
    {
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("outdated"));
        // The updater is in place, so the missing start can come from the answer No alone.
        installUpdaterCopy();
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::No);

        QCOMPARE(comp.Execute(), int(update::ucNotUpdated));

        QCOMPARE(boxes.shown().size(), 1);
        const platform::MessageRequest& question = boxes.shown().first();
        QCOMPARE(question.text, QStringLiteral("Версия программы устарела. Обновить программу?"));
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.caption, QStringLiteral("Harvella"));
        QVERIFY(question.systemModal);
        QVERIFY(callsOf(QStringLiteral("GetDownloadLinkNew")).isEmpty());
        QVERIFY(m_started.isEmpty());
    }

    void newerAccepted_data()
    {
        QTest::addColumn<bool>("viaProxy");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<TUpdateComp::TLanguage>("language");
        QTest::addColumn<QString>("languageCode");

        QTest::newRow("no proxy") << false << QString() << QString() << TUpdateComp::ru << "ru";
        // A user without a password: the proxy must be served with the name alone, and the
        // environment must not carry the variable.
        QTest::newRow("proxy with user, no password")
            << true << "брокер" << QString() << TUpdateComp::ru << "ru";
        // Blanks and Cyrillic letters would be the first to suffer from quoting or encoding; the
        // password must reach both the proxy and the environment unchanged.
        QTest::newRow("password in the environment") << true << "broker"
                                                     << "тайна с пробелом" << TUpdateComp::en << "en";
    }

    // Yes: the link is asked with the check's version and code, and Novex starts from the per-user
    // folder with the ten parameters, the proxy password only in its environment.
    void newerAccepted()
    {
        QFETCH(bool, viaProxy);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(TUpdateComp::TLanguage, language);
        QFETCH(QString, languageCode);
        const QString updater = installUpdaterCopy();
        testsupport::HttpProxy proxy(user, password);
        // An unset parameter is passed as a single blank and an unset port as "0", so the others
        // keep their positions. The seventh stays a blank even when a password is set, because
        // that goes by the environment.
        QStringList proxyArguments { " ", "0", " ", " " }; // parameters 4 to 7
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("outdated"));
        if (viaProxy) {
            proxy.start();
            // Set as one address, but expected below as two arguments, host and port.
            comp.setProxyServer(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
            comp.setProxyUser(user);
            comp.setProxyPass(password);
            proxyArguments = QStringList { "127.0.0.1", QString::number(proxy.port()),
                user.isEmpty() ? " " : user, " " };
        }
        comp.setLanguage(language);
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes);

        QCOMPARE(comp.Execute(), int(update::ucUpdaterStarted));

        // The link request, on the wire, after the check; both through the proxy when there is one.
        QCOMPARE(m_exchange->requests().count(), 2);
        HV_COMPARE_XML(m_exchange->requests().last().body,
            fakeexchange::envelopeFixture(
                updateService, QStringLiteral("GetDownloadLinkNew"), QStringLiteral("request")));
        if (viaProxy) {
            // One visit per request: neither the check nor the link request may go round the
            // proxy.
            QCOMPARE(proxy.visits().count(), 2);
            for (const testsupport::ProxyVisit& visit : proxy.visits().entries())
                QVERIFY(visit.authorised);
        }

        QCOMPARE(m_started.size(), 1);
        const platform::DesktopRequest& start = m_started.first();
        QCOMPARE(start.kind, platform::DesktopRequest::Kind::StartProgram);
        QCOMPARE(start.target, updater);
        // Three values first (module, own version, offered version), then the four for the proxy,
        // then folder, link and language: 3 + 4 + 3 = 10. The comparison of the lists checks their
        // order as well.
        const QStringList expected = QStringList { "Harvella", "1.0.28.0", "1.0.29.0" } + proxyArguments
            + QStringList { programFolderParameter(), baseUrl() + "/download/Harvella-1.0.29.0",
                  languageCode };
        QCOMPARE(start.arguments, expected);
        // The empty password is let through first, because each string contains the empty one and
        // the check would fail for no reason.
        for (const QString& argument : start.arguments)
            QVERIFY(password.isEmpty() || !argument.contains(password));
        // Without a password the variable must be absent, not present and empty.
        QCOMPARE(start.environment.contains(passwordVariable), !password.isEmpty());
        QCOMPARE(start.environment.value(passwordVariable), password);
    }

    void updaterCopyMissing()
    {
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("outdated"));
        // The program file is named otherwise than its module: the copy lands in another folder.
        installUpdaterCopy(QStringLiteral("HarvellaBeta"));
        testsupport::MessageBoxScript boxes;
        // Yes goes to the question about the update, Ok to the error box that follows it.
        boxes.answer(MsgResult::Yes).answer(MsgResult::Ok);

        QCOMPARE(comp.Execute(), int(update::ucNotUpdated));

        QCOMPARE(boxes.shown().size(), 2);
        const platform::MessageRequest& box = boxes.shown().last();
        // The updater is sought by module name, Harvella, while the copy lies under HarvellaBeta,
        // the name of the program file.
        QCOMPARE(box.text,
            QStringLiteral("Невозможно найти файл: ")
                + m_home->filePath(QStringLiteral(".qttest/share/ZOKR/Harvella/Novex")));
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.caption, QStringLiteral("Harvella"));
        QVERIFY(box.systemModal);
        QVERIFY(m_started.isEmpty());
    }

    void downloadLinkFailureLeavesExecute_data()
    {
        QTest::addColumn<QString>("softwareId");
        QTest::addColumn<QByteArray>("checkReply"); // put before the scenario's replies, or empty
        QTest::addColumn<QByteArray>("linkReply"); // the same
        QTest::addColumn<int>("httpStatus"); // of the SoapError raised; 0: EUpdateError
        QTest::addColumn<QString>("message"); // of the EUpdateError, when it is the service's

        // A good link, so that in the row using it the version is the one thing wrong.
        const QByteArray linkOk
            = R"({"return": "http://example/x", "out": {"strErrMsg": "", "iErrCode": 0}})";
        QTest::newRow("service refuses")
            << "no-link" << QByteArray() << QByteArray() << 0 << "Обновление временно недоступно";
        QTest::newRow("HTTP 500") << "outdated" << QByteArray()
                                  << QByteArray(R"({"fault": {"kind": "http", "status": 500}})") << 500
                                  << QString();
        // With iErrCode 2, strErrMsg carries the offered version. "1.0.29 beta" has a blank in it,
        // so it is refused before it can become an argument of Novex.
        QTest::newRow("version with a blank")
            << "outdated"
            << QByteArray(R"({"return": 0, "out": {"strErrMsg": "1.0.29 beta", "iErrCode": 2}})") << linkOk
            << 0 << QString();
        // The quotes would close the link early and let /tmp/other/ pass for an argument of its
        // own.
        QTest::newRow("link with double quotes")
            << "outdated" << QByteArray()
            << QJsonDocument(QJsonObject { { "return", "http://example/x\" \"/tmp/other/" },
                                 { "out", QJsonObject { { "strErrMsg", "" }, { "iErrCode", 0 } } } })
                   .toJson()
            << 0 << QString();
        QTest::newRow("empty link") << "outdated" << QByteArray()
                                    << QByteArray(
                                           R"({"return": "", "out": {"strErrMsg": "", "iErrCode": 0}})")
                                    << 0 << QString();
    }

    // The link request is outside the guarded check: its failures reach the caller as exceptions,
    // and an answer that Novex could not read back starts nothing.
    void downloadLinkFailureLeavesExecute()
    {
        QFETCH(QString, softwareId);
        QFETCH(QByteArray, checkReply);
        QFETCH(QByteArray, linkReply);
        QFETCH(int, httpStatus);
        QFETCH(QString, message);
        installUpdaterCopy();
        // A reply put in front answers before the scenario's own; an empty column leaves the
        // scenario as it is.
        if (!checkReply.isEmpty())
            m_exchange->scenario().prependReply(updateService, QStringLiteral("CheckVersionNew"),
                QJsonDocument::fromJson(checkReply).object());
        if (!linkReply.isEmpty())
            m_exchange->scenario().prependReply(updateService, QStringLiteral("GetDownloadLinkNew"),
                QJsonDocument::fromJson(linkReply).object());
        VersionedUpdateComp comp;
        setUp(comp, softwareId);
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Yes);

        // -1 means that nothing was raised and matches no row. An EUpdateError counts as 0 and a
        // SoapError as its HTTP status, so one comparison checks both the type and the code.
        int raisedStatus = -1;
        try {
            comp.Execute();
        } catch (const update::EUpdateError& e) {
            raisedStatus = 0;
            // Only the refusal row names a text, the service's own; the other EUpdateError rows
            // fix the type alone.
            if (!message.isEmpty())
                QCOMPARE(QString::fromUtf8(e.what()), message);
        } catch (const soap::SoapError& e) {
            raisedStatus = e.httpStatus();
        }
        QCOMPARE(raisedStatus, httpStatus);
        QCOMPARE(boxes.shown().size(), 1); // the question only
        QVERIFY(m_started.isEmpty());
    }

    void checkFailureBoxes_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: no server at the address
        // Empty where the wording is left to the transport; checkFailureBoxes() then asks for some
        // text without a leading code.
        QTest::addColumn<QString>("text");

        QTest::newRow("404") << QByteArray(R"({"fault": {"kind": "http", "status": 404}})")
                             << "Ресурс не найден";
        QTest::newRow("502 in the version wording")
            << QByteArray(R"({"fault": {"kind": "http", "status": 502}})") << "Некорректный шлюз";
        QTest::newRow("418 keeps the transport text")
            << QByteArray(R"({"fault": {"kind": "http", "status": 418}})") << QString();
        QTest::newRow("SOAP fault") << QByteArray(
            R"({"fault": {"kind": "soapFault", "string": "Сервис версий остановлен", "detail": "ECheckError"}})")
                                    << "Сервис версий остановлен";
        QTest::newRow("no server") << QByteArray() << "Невозможно установить соединение с сервером";
    }

    // A failed check shows its text without a status code, with the error icon.
    void checkFailureBoxes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("outdated"));
        // Without a scripted reply the address is replaced by one with no listener, so the failure
        // is the connection itself.
        if (reply.isEmpty())
            comp.setServerPath(deadAddress());
        else
            m_exchange->scenario().prependReply(
                updateService, QStringLiteral("CheckVersionNew"), QJsonDocument::fromJson(reply).object());
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);

        QCOMPARE(comp.Execute(), int(update::ucNotUpdated));

        QCOMPARE(boxes.shown().size(), 1);
        const platform::MessageRequest& box = boxes.shown().first();
        // The transport's wording is not fixed here: the box must say something, and an opening
        // bracket at its start, as of a status code, is refused.
        if (text.isEmpty()) {
            QVERIFY(!box.text.isEmpty());
            QVERIFY(!box.text.startsWith(u'('));
        } else {
            QCOMPARE(box.text, text);
        }
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.caption, QStringLiteral("Harvella"));
        QVERIFY(m_started.isEmpty());
    }

    void missingParameter_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::newRow("module name") << "InternalName";
        QTest::newRow("version") << "CurVersion";
        QTest::newRow("software id") << "SoftwareID";
        QTest::newRow("service path") << "ServerPath";
    }

    void missingParameter()
    {
        QFETCH(QString, parameter);
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("current"));
        // setUp() and the defaults filled in all four values, so the one cleared here is the only
        // one missing.
        if (parameter == "InternalName")
            comp.moduleName.clear();
        if (parameter == "CurVersion")
            comp.version.clear();
        if (parameter == "SoftwareID")
            comp.setSoftwareID(QString());
        if (parameter == "ServerPath")
            comp.setServerPath(QString());
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);

        QCOMPARE(comp.Execute(), int(update::ucNotUpdated));

        QCOMPARE(boxes.shown().size(), 1);
        const platform::MessageRequest& box = boxes.shown().first();
        QCOMPARE(box.text, QStringLiteral("Не задан параметр \"%1\"").arg(parameter));
        QCOMPARE(box.icon, MsgIcon::None);
        // In the module name row the caption is expected empty, since the missing value is also
        // the source of the caption.
        QCOMPARE(box.caption, comp.moduleName);
        QVERIFY(box.systemModal);
        // The parameters are checked before the exchange is called.
        QCOMPARE(m_exchange->calls().count(), 0);
    }

    // Closing the wait window while the check runs ends the check unanswered: the program does not
    // go on as if it were current, and the worker's late answer reaches nobody.
    void closingTheWaitWindowBreaksOffTheCheck()
    {
        // The 800 ms delay keeps the check running while the window is closed. The reply offers a
        // newer version, so if it were still taken up, a question would appear that no script
        // answers.
        m_exchange->scenario().prependReply(updateService, QStringLiteral("CheckVersionNew"),
            json(
                R"({"return": 0, "out": {"strErrMsg": "1.0.29.0", "iErrCode": 2}, "fault": {"kind": "delay", "ms": 800}})"));
        VersionedUpdateComp comp;
        setUp(comp, QStringLiteral("current"));
        // Execute() blocks in the modal window, so the driver has to be set up first and acts
        // while that window is open.
        auto driver = testsupport::ModalDialogDriver::of<update::TFormSplashNovex>(
            QStringLiteral("FormSplashNovex"), [](update::TFormSplashNovex* splash) {
                QCOMPARE(splash->size(), QSize(413, 98));
                QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
                QCOMPARE(testsupport::named<QLabel>(*splash, "lbBackgroundMessage")->text(),
                    QStringLiteral("Ожидайте, идет проверка обновлений..."));
                QCOMPARE(testsupport::named<QLabel>(*splash, "lbBackgroundMessage")->geometry(),
                    QRect(8, 41, 397, 16));
                // Escape sent before the check is running would close a window with nothing behind
                // it, which is another case than the one tested.
                QTRY_VERIFY(splash->InProcess());
                QTest::keyClick(splash, Qt::Key_Escape);
            });

        QCOMPARE(comp.Execute(), int(update::ucNotUpdated));
        QVERIFY(driver.done());

        // The worker ends with its call; what it delivers goes nowhere (any box would fail the test).
        QVERIFY(m_exchange->calls().waitForCount(1));
        // The window is gone, but the worker may still wait for its reply. Once it has ended,
        // processEvents() delivers what it may have queued, and only then does an empty m_started
        // prove anything.
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        QCoreApplication::processEvents();
        QVERIFY(m_started.isEmpty());
    }

    void perUserFiles()
    {
        TUpdateComp comp;
        const QString program = m_home->filePath(QStringLiteral("program/Harvella"));
        m_home->write(QStringLiteral("program/Harvella"), "program");
        m_home->write(QStringLiteral("program/_Novex"), "new updater");
        // An older copy is there beforehand: PrepareFiles() must overwrite it, not keep it.
        m_home->write(QStringLiteral(".qttest/share/ZOKR/Harvella/Novex"), "old updater");

        QCOMPARE(comp.IsZOKRTrader(program), false);
        QCOMPARE(comp.GetIniPath(program),
            m_home->filePath(QStringLiteral(".qttest/share/ZOKR/Harvella/Harvella.ini")));
        QCOMPARE(comp.PrepareFiles(program), 0);
        QCOMPARE(
            m_home->read(QStringLiteral(".qttest/share/ZOKR/Harvella/Novex")), QByteArray("new updater"));

        // Local mode: the settings beside the program, and nothing copied.
        m_home->write(QStringLiteral("program/Harvella.loc"), "");
        // Different contents from the first copy, so a copy made in local mode by mistake would
        // show in the comparison below.
        m_home->write(QStringLiteral("program/_Novex"), "newer updater");
        // The empty Harvella.loc beside the program switches this answer from false to true, and
        // the settings path moves with it from the per-user folder to the program's own.
        QCOMPARE(comp.IsZOKRTrader(program), true);
        QCOMPARE(comp.GetIniPath(program), m_home->filePath(QStringLiteral("program/Harvella.ini")));
        QCOMPARE(comp.PrepareFiles(program), 0);
        QCOMPARE(
            m_home->read(QStringLiteral(".qttest/share/ZOKR/Harvella/Novex")), QByteArray("new updater"));

        // A program file with ".exe" keeps the module name without it.
        QCOMPARE(comp.GetIniPath(m_home->filePath(QStringLiteral("other/Harvella.exe"))),
            m_home->filePath(QStringLiteral(".qttest/share/ZOKR/Harvella/Harvella.ini")));
    }

    void prepareFilesIgnoresFailures()
    {
        TUpdateComp comp;
        m_home->write(QStringLiteral("program/_Novex"), "updater");
        // The application-data folder cannot be made: a file stands where it should be.
        qputenv("HOME", m_home->uncreatablePath().toUtf8());
        // The result is 0 even though nothing could be copied, so a caller cannot learn of the
        // failure from it.
        QCOMPARE(comp.PrepareFiles(m_home->filePath(QStringLiteral("program/Harvella"))), 0);
        // Nothing shipped: an earlier copy stays.
        qputenv("HOME", m_home->path().toUtf8());
        m_home->write(QStringLiteral(".qttest/share/ZOKR/Other/Novex"), "earlier");
        // No "_Novex" lies in "elsewhere", so there is nothing to copy, and the older file must be
        // neither removed nor emptied.
        QCOMPARE(comp.PrepareFiles(m_home->filePath(QStringLiteral("elsewhere/Other"))), 0);
        QCOMPARE(m_home->read(QStringLiteral(".qttest/share/ZOKR/Other/Novex")), QByteArray("earlier"));
    }
};

HV_TEST_MAIN(TestUpdateComp)
#include "tst_updatecomp.moc"
