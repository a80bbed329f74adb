// The connect command of the main window against the fake exchange, with every dialog driven as a
// user drives it: the whole sequence over HTTP, HTTPS and an authenticating proxy, each way it ends
// the program, the errors that leave it open, the sign-in role and the notices command.
#include "ExchangeProgram.h"
#include "MainFormExchange.h"
#include "support/NamedChild.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/main_Form.h"
#include "components/common/WorkerThread.h"
#include "components/login/ClientLogin.h"
#include "components/login/ClientLoginFm.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/pathloader/zkrPathLoaderMenuFm.h"
#include "components/update/Novex.h"
#include "platform/IniFile.h"
#include "platform/KeyboardLayout.h"
#include "platform/Settings.h"
#include "soap/ProxySettings.h"
#include "soap/SoapExchange.h"
#include "support/HttpProxy.h"
#include "support/TestMain.h"
#include "support/TestPki.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <memory>

using testsupport::named;

using platform::MsgIcon;
using platform::MsgResult;
using testsupport::MessageBoxScript;
using testsupport::ModalDialogDriver;

namespace {

// The names as callNames() reports them, interface and method joined by a dot, listed in the order
// a complete connect makes the calls.
const QString locatorCall = QStringLiteral("IPathLoaderSrv.GetDllPathAndMenu");
const QString versionCall = QStringLiteral("IUpdateSrv.CheckVersionNew");
const QString signInCall = QStringLiteral("ILoginSRV.LoginByPassword");
const QString noticesCall = QStringLiteral("IZOKRInfo.GetNotices");
const QString firmHeaderCall = QStringLiteral("IAppServerSOAP.firm_name_OP");
const QString branchesCall = QStringLiteral("IAppServerSOAP.firm_branch_OP");

// The user name is Cyrillic and the password also holds a space and a colon. Both pass through an
// ini file and the proxy sign-in, so a mistake in encoding or in splitting at the colon shows up
// as a refused visit or a differing triple.
const QString proxyUser = QStringLiteral("Брокер");
const QString proxyPassword = QStringLiteral("пароль Ё:1");

// Reads row 0 of the grid's model, the header row. If the model has no rows the index is invalid
// and the result is an empty string, so a comparison fails instead of crashing.
QString headerCell(Tmain_Form& form, const GridColumn* column)
{
    return named<QTableView>(form, "cxGrid1TableView1")->model()->index(0, column->index()).data().toString();
}

// Server, user, password: the same order as the expected triple in connectsEndToEnd(), which is
// compared as a whole list.
QStringList tripleOf(const soap::TProxySettings& proxy)
{
    return { proxy.proxy, proxy.userName, proxy.password };
}

// Closes the connection menu without a choice: the user gives service location up.
ModalDialogDriver closeConnectionMenu()
{
    // Like the other drivers, this one must exist before the command is triggered, because the
    // modal dialog runs inside trigger() and the test gets control back only after it closes.
    return ModalDialogDriver::of<pathloader::TfmPathLoaderMenu>(
        QStringLiteral("fmPathLoaderMenu"), [](pathloader::TfmPathLoaderMenu* menu) { menu->reject(); });
}

// Cancels the sign-in dialog once it has settled.
ModalDialogDriver cancelSignIn()
{
    return ModalDialogDriver::of<login::TfmClientLogin>(
        QStringLiteral("fmClientLogin"),
        [](login::TfmClientLogin* dialog) {
            // The dialog has settled once it reaches lmEDS. QTRY_COMPARE keeps events running
            // while it waits, so the dialog can go on with its own start-up.
            QTRY_COMPARE(dialog->loginMode(), login::lmEDS);
            dialog->reject();
        },
        20000);
}

} // namespace

// Each test, and each data row, gets its own ExchangeProgram. The usual order is to prepare the
// ini files and scripted replies, start the program, create the dialog drivers and message script,
// trigger the command, and then check the recorded calls, the boxes and the state of the form.
class TestMainFormConnect : public QObject {
    Q_OBJECT

    std::unique_ptr<ExchangeProgram> m_program;
    // The process-wide CA certificates as they were before the first test. The HTTPS rows add to
    // them and cleanup() puts them back.
    QByteArray m_defaultCas;

    // Valid only between init() and cleanup(), which create and destroy the object behind it.
    ExchangeProgram& program() { return *m_program; }

    // The program's state after an attempt that did not connect: nothing shown, connecting still
    // possible.
    void verifyNotConnected(Tmain_Form& form)
    {
        // A failing QVERIFY returns from this helper only. The test is still marked as failed, but
        // its caller carries on with the next statement.
        QVERIFY(named<QAction>(form, "Connect_DB")->isEnabled());
        QVERIFY(named<QAction>(form, "tool_connect_TB")->isEnabled());
        // isHidden() asks about the tab control's own state. A child of an invisible window is not
        // hidden by that alone, so this holds only if the control itself is not shown.
        QVERIFY(named<QTabWidget>(form, "cxPageControl1")->isHidden());
        QVERIFY(!named<DropDownCombo>(form, "name_session_LookCombo")->isEnabled());
        QVERIFY(!named<QAction>(form, "tbNotice")->isEnabled());
        QVERIFY(!named<QAction>(form, "seek_in_session_TB")->isEnabled());
    }

private slots:
    // Has to run before any row appends its test CA, otherwise the saved value would carry that CA
    // into later rows.
    void initTestCase() { m_defaultCas = soap::HttpExchange::defaultCaCertificates(); }

    void init() { m_program = std::make_unique<ExchangeProgram>(); }

    void cleanup()
    {
        // The program is destroyed first, so that the worker and window checks below look at what
        // it left behind and not at what it is still using.
        m_program.reset();
        // The certificates are a static setting that outlives the program object; without this a
        // test CA would stay trusted in the following rows.
        soap::HttpExchange::setDefaultCaCertificates(m_defaultCas);
        // Workers end on their own threads, so the count is polled until it reaches zero instead
        // of being read once.
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        HV_VERIFY_NO_WINDOWS_LEFT();
    }

    void connectsEndToEnd_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("proxyFrom"); // "", "program" or "user"
        QTest::newRow("HTTP") << false << "";
        QTest::newRow("HTTPS") << true << "";
        QTest::newRow("proxy of the program's file") << false << "program";
        // HTTPS through an HTTP proxy is tunnelled with CONNECT, so this row takes a different
        // route through the proxy than the plain HTTP row above.
        QTest::newRow("HTTPS through the proxy of the user's file") << true << "user";
    }

    void connectsEndToEnd()
    {
        QFETCH(bool, tls);
        QFETCH(QString, proxyFrom);

        // The order matters: the exchange is stopped to receive its TLS identity and started
        // again, and only then is its address written to the ini file. All of this precedes
        // start() of the program, which must find the new address.
        if (tls) {
            const testsupport::TestCa ca;
            program().exchange().stop();
            program().exchange().setTls(ca.issue(testsupport::CertificateSpec::tlsServer()).tlsIdentity());
            program().exchange().start();
            // The test CA is appended to the saved certificates, as PEM blocks can simply be
            // joined. Without it the program would have no root against which to check the
            // exchange's certificate.
            soap::HttpExchange::setDefaultCaCertificates(m_defaultCas + ca.certificate().pem());
            program().writeProgramIni(program().locatorSection()); // the exchange's new address
        }
        // Constructed in every row but started only in the proxy rows. In the others the triple
        // stays three empty strings, which is then the expected setting everywhere.
        testsupport::HttpProxy proxy(proxyUser, proxyPassword);
        QStringList triple { "", "", "" };
        if (!proxyFrom.isEmpty()) {
            proxy.start();
            triple
                = QStringList { QStringLiteral("127.0.0.1:%1").arg(proxy.port()), proxyUser, proxyPassword };
            // The three-argument arg() substitutes all the values in one pass, so a percent sign
            // in a value would not be taken for another placeholder.
            const QString section
                = QStringLiteral("[Proxy]\nProxyServer=%1\nProxyUser=%2\nProxyPassword=%3\n")
                      .arg(triple.at(0), triple.at(1), triple.at(2));
            if (proxyFrom == QLatin1String("program")) {
                program().writeProgramIni(program().locatorSection() + section);
            } else {
                // Here the program's file only switches AllowSetProxy on and names no proxy, so a
                // correct triple must come from the user's file. replace() does nothing if the
                // text is not found; the AllowSetProxy() check further down would then fail.
                program().writeProgramIni(program().locatorSection().replace(
                    QStringLiteral("AllowSetProxy=0"), QStringLiteral("AllowSetProxy=1")));
                // .qttest/share is the data root QStandardPaths uses on Linux in test mode. The
                // file must be in place before the program connects.
                program().home().writeText(
                    QStringLiteral(".qttest/share/ZOKR/tst_mainformconnect/tst_mainformconnect.ini"),
                    section);
            }
        }

        Tmain_Form& form = program().start();
        QString notices;
        // Both dialogs open and close within the trigger() call below. That is why done() can be
        // checked right after it, without waiting.
        auto signIn = ExchangeProgram::signInDriver(ExchangeProgram::broker());
        auto board = ExchangeProgram::noticeDriver(&notices);
        named<QAction>(form, "Connect_DB")->trigger();
        QVERIFY(signIn.done());
        QVERIFY(board.done());
        QCOMPARE(program().terminateRequests(), 0);

        // The calls, in order: the locator, the version, sign-in, notices, firm header, branches.
        QCOMPARE(program().callNames(),
            (QStringList {
                locatorCall, versionCall, signInCall, noticesCall, firmHeaderCall, branchesCall }));
        QCOMPARE(notices.trimmed(),
            QStringLiteral("Торги 15.01 начнутся в 10:00\n\nПриём заявок на сессию 16.01 закрыт"));

        // Both channels at the bid-loading address, every channel and component with the triple.
        const QString base = program().baseAddress();
        // Keeps a TLS row from passing over plain HTTP: the addresses below are all built from
        // this base and would agree with each other under either scheme.
        QVERIFY(base.startsWith(tls ? QLatin1String("https://") : QLatin1String("http://")));
        const QUrl loaderAddress(base + QStringLiteral("/soap/Idorv_Loader"));
        QCOMPARE(program().dataModule().HTTPRIO1.url(), loaderAddress);
        QCOMPARE(program().dataModule().SoapConnection1.channel().url(), loaderAddress);
        QCOMPARE(tripleOf(program().dataModule().HTTPRIO1.proxy()), triple);
        QCOMPARE(tripleOf(program().dataModule().SoapConnection1.channel().proxy()), triple);
        const update::TUpdateComp& check = *program().dataModule().UpdateComp1;
        QCOMPARE((QStringList { check.ProxyServer(), check.ProxyUser(), check.ProxyPass() }), triple);
        QCOMPARE(check.ServerPath(), base + QStringLiteral("/update"));
        const login::TClientLogin& signInComponent = *program().dataModule().ClientLogin1;
        QCOMPARE((QStringList { signInComponent.Proxy(), signInComponent.ProxyUserName(),
                     signInComponent.ProxyPassword() }),
            triple);
        QCOMPARE(signInComponent.LoginURL(), base + QStringLiteral("/login"));
        // The key granted at sign-in; the same value is expected in the form's session further
        // down, which shows that it was handed on.
        QCOMPARE(signInComponent.SessionKey(), QStringLiteral("DEMO-SESSION-KEY"));
        const noticeboard::TMessageBoard& noticeBoard = *program().dataModule().MessageBoard1;
        QCOMPARE(
            (QStringList { noticeBoard.Proxy(), noticeBoard.ProxyUserName(), noticeBoard.ProxyPassword() }),
            triple);
        QCOMPARE(noticeBoard.URL(), base + QStringLiteral("/notices"));
        QCOMPARE(
            (QStringList { form.session().sProxy, form.session().sUserProxy, form.session().sPasswordProxy }),
            triple);
        // Only the row that takes its proxy from the user's file switched this on; the row with
        // the proxy in the program's file works with it off.
        QCOMPARE(program().dataModule().PathLoader1->AllowSetProxy(), proxyFrom == QLatin1String("user"));
        // The count is checked first because the loop would also pass on an empty list. On failure
        // the target of the refused visit is printed.
        if (!proxyFrom.isEmpty()) {
            // Every exchange went through the proxy with its credentials.
            QVERIFY(proxy.visits().count() >= 1);
            for (const testsupport::ProxyVisit& visit : proxy.visits().entries())
                QVERIFY2(visit.authorised, visit.target.constData());
        }

        // The header row, the broker's firm and the commands of a connected program.
        QCOMPARE(
            headerCell(form, named<GridColumn>(form, "FIOColumn")), QStringLiteral("Иванов Иван Иванович"));
        QCOMPARE(headerCell(form, named<GridColumn>(form, "TrRegNumColumn")), QStringLiteral("T-0077"));
        QCOMPARE(
            headerCell(form, named<GridColumn>(form, "FirmColumn")), QStringLiteral("ЗАО «Брокерский дом»"));
        QCOMPARE(headerCell(form, named<GridColumn>(form, "FirmRegNumColumn")), QStringLiteral("190000002"));
        QCOMPARE(form.session().SessionKey, QStringLiteral("DEMO-SESSION-KEY"));
        QCOMPARE(form.session().id_trader, 77);
        QCOMPARE(form.session().id_firm, 2);
        QCOMPARE(form.session().iRole, 1);
        QVERIFY(form.session().firm_is_broker);
        QCOMPARE(form.session().reg_number_broker, QStringLiteral("190000002"));
        // Success reverses what verifyNotConnected() checks: connecting is disabled, while
        // notices, session search, the session list and the pages become available.
        QVERIFY(!named<QAction>(form, "Connect_DB")->isEnabled());
        QVERIFY(!named<QAction>(form, "tool_connect_TB")->isEnabled());
        QVERIFY(named<QAction>(form, "tbNotice")->isEnabled());
        QVERIFY(named<QAction>(form, "seek_in_session_TB")->isEnabled());
        QVERIFY(named<DropDownCombo>(form, "name_session_LookCombo")->isEnabled());
        QVERIFY(named<QTabWidget>(form, "cxPageControl1")->isVisible());
        QCOMPARE(named<QTabWidget>(form, "cxPageControl1")->currentIndex(), int(Tmain_Form::PageCurrentBids));
        // The pages are visible but stay disabled until a session is chosen, which the last lines
        // of this test do.
        QVERIFY(!named<QTabWidget>(form, "cxPageControl1")->isEnabled());

        // The session list opens with the exchange's sessions, and a chosen session enables the pages.
        DropDownCombo* lookup = named<DropDownCombo>(form, "name_session_LookCombo");
        // The callback names the row to choose: -1 while the list is empty, 0 as soon as it has an
        // entry.
        chooseFromOpenList(lookup, [lookup] { return lookup->count() > 0 ? 0 : -1; });
        QVERIFY(lookup->count() > 0);
        QVERIFY(!named<QLabel>(form, "number_ses_Label")->text().isEmpty());
        QVERIFY(named<QTabWidget>(form, "cxPageControl1")->isEnabled());
    }

    // The connect tool button switches the keyboard layout only after a connection.
    void toolButtonSwitchesLayoutOnceConnected()
    {
        // The test can tell a switch from no switch only if this layout differs from
        // russianLayout().
        const QString userLayout = QStringLiteral("00000423");
        QVERIFY(platform::KeyboardLayout::activate(userLayout));
        Tmain_Form& form = program().start();
        {
            // The inner scope ends this driver before the second attempt, so that it cannot cancel
            // the sign-in dialog that has to succeed there.
            auto signIn = cancelSignIn();
            named<QAction>(form, "tool_connect_TB")->trigger();
            QVERIFY(signIn.done());
        }
        // The request to end the program is counted and the form stays usable, so the same form
        // can be used for the second attempt.
        QCOMPARE(program().terminateRequests(), 1);
        QCOMPARE(platform::KeyboardLayout::activeName(), userLayout);

        auto signIn = ExchangeProgram::signInDriver(ExchangeProgram::broker());
        auto board = ExchangeProgram::noticeDriver();
        named<QAction>(form, "tool_connect_TB")->trigger();
        QVERIFY(signIn.done());
        QCOMPARE(platform::KeyboardLayout::activeName(), Tmain_Form::russianLayout());
        QVERIFY(!named<QAction>(form, "tool_connect_TB")->isEnabled());
        // Closing the form gives the user back the layout that was active before the connection,
        // not merely some default.
        QVERIFY(form.close());
        QCOMPARE(platform::KeyboardLayout::activeName(), userLayout);
    }

    // Each way the sequence ends the program: the calls made up to there, and nothing connected.
    void endsTheProgram_data()
    {
        // "how" selects the preparation in endsTheProgram(), "calls" is the exact list of calls
        // expected up to the end, and "boxes" holds the texts of the message boxes in order.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("service location given up")
            << "menu closed" << QStringList { locatorCall } << QStringList {};
        QTest::newRow("empty base path") << "empty base" << QStringList { locatorCall } << QStringList {};
        QTest::newRow("version refused") << "refused" << QStringList { locatorCall, versionCall }
                                         << QStringList { "Версия программы больше не поддерживается. "
                                                          "Обратитесь в службу поддержки ЗОКР" };
        QTest::newRow("update declined") << "outdated" << QStringList { locatorCall, versionCall }
                                         << QStringList { "Версия программы устарела. Обновить программу?" };
        // Cancelling sends no sign-in request, so the calls stop at the version check. In the next
        // row a wrong password is submitted first and the sign-in call is added.
        QTest::newRow("sign-in cancelled")
            << "cancelled" << QStringList { locatorCall, versionCall } << QStringList {};
        QTest::newRow("sign-in failed, then cancelled")
            << "wrong password" << QStringList { locatorCall, versionCall, signInCall }
            << QStringList { "Неверное имя пользователя или пароль" };
    }

    void endsTheProgram()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, boxes);

        // With this MenuID the locator leads to the connection menu, which closeConnectionMenu()
        // then dismisses.
        if (how == QLatin1String("menu closed"))
            program().writeProgramIni(program().locatorSection(QStringLiteral("MenuID=several\n")));
        // The row's key doubles as the SoftwareID, which decides how the version check turns out.
        // It is set before start() so that the program connects with it.
        if (how == QLatin1String("refused") || how == QLatin1String("outdated"))
            platform::Settings::set(platform::Setting::SoftwareID, how);
        // The path list starts with a tab, so it splits into four entries: an empty one, then
        // update, login and notices. The count is right and only the base is empty, which ends the
        // program without a box, unlike a list of three.
        if (how == QLatin1String("empty base"))
            program().exchange().scenario().prependReply(QStringLiteral("IPathLoaderSrv"),
                QStringLiteral("GetDllPathAndMenu"),
                { { "once", true }, { "return", true },
                    { "out",
                        QJsonObject { { "Menu", "ЗОКР" },
                            { "Paths", "\t{base}/update\t{base}/login\t{base}/notices" },
                            { "Msg", "" } } } });
        Tmain_Form& form = program().start();
        MessageBoxScript script;
        // One answer is prepared for each expected box, and none for rows without boxes. Only the
        // offer to update is answered with No; the other boxes just need confirming.
        script.answer(how == QLatin1String("outdated") ? MsgResult::No : MsgResult::Ok, int(boxes.size()));

        // Stays null in the rows where no dialog is expected. It is declared outside the branches
        // because the driver must live until trigger() has returned.
        std::unique_ptr<ModalDialogDriver> driver;
        if (how == QLatin1String("menu closed"))
            driver = std::make_unique<ModalDialogDriver>(closeConnectionMenu());
        else if (how == QLatin1String("cancelled"))
            driver = std::make_unique<ModalDialogDriver>(cancelSignIn());
        else if (how == QLatin1String("wrong password"))
            driver = std::make_unique<ModalDialogDriver>(ModalDialogDriver::of<login::TfmClientLogin>(
                QStringLiteral("fmClientLogin"),
                [](login::TfmClientLogin* dialog) {
                    // The login mode is changed only after the dialog has settled in lmEDS, so
                    // that its start-up cannot undo the choice of password sign-in.
                    QTRY_COMPARE(dialog->loginMode(), login::lmEDS);
                    QTest::mouseClick(
                        dialog->findChild<QWidget*>(QStringLiteral("RadioButtonLoginByPassword")),
                        Qt::LeftButton);
                    dialog->findChild<QLineEdit*>(QStringLiteral("EditLoginByPasswordUserName"))
                        ->setText(QStringLiteral("broker"));
                    dialog->findChild<QLineEdit*>(QStringLiteral("EditLoginByPasswordUserPassword"))
                        ->setText(QStringLiteral("не тот"));
                    QTest::mouseClick(
                        dialog->findChild<QWidget*>(QStringLiteral("ButtonLogin")), Qt::LeftButton);
                    // The attempt runs on after the click. Waiting for its end makes the sign-in
                    // call and its error box part of this row before the dialog is cancelled.
                    QTRY_VERIFY(!dialog->isLoginInProcess());
                    dialog->reject();
                },
                20000));

        named<QAction>(form, "Connect_DB")->trigger();
        if (driver)
            QVERIFY(driver->done());
        QCOMPARE(program().terminateRequests(), 1);
        QCOMPARE(program().callNames(), calls);
        // The whole list is compared, so an unexpected box fails the row just as an absent one
        // does.
        QCOMPARE(script.texts(), boxes);
        verifyNotConnected(form);
    }

    // An error while finding the services is shown with its advice; the program stays open and the
    // user may connect again.
    void locationErrorKeepsTheProgramOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("three service addresses")
            << "three"
            << "Сервер подключения передал для подключения «ЗОКР» неполный список адресов сервисов: 3 из 4";
        // The empty message means that the wording is not pinned down; the test then only requires
        // that some text is shown.
        QTest::newRow("unreadable ini file") << "ini"
                                             << "";
    }

    void locationErrorKeepsTheProgramOpen()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        if (how == QLatin1String("three")) {
            // Two tabs give three addresses where four are needed, hence "3 из 4" in the message.
            // "once" limits the reply to one call, so the second attempt gets the usual answer.
            program().exchange().scenario().prependReply(QStringLiteral("IPathLoaderSrv"),
                QStringLiteral("GetDllPathAndMenu"),
                { { "once", true }, { "return", true },
                    { "out",
                        QJsonObject { { "Menu", "ЗОКР" }, { "Paths", "{base}\t{base}/update\t{base}/login" },
                            { "Msg", "" } } } });
        } else {
            // One byte over the size limit is enough to make the file unreadable, whatever it
            // contains. It has to be replaced by a proper file before the second attempt can work.
            program().home().write(
                QStringLiteral("program/Harvella.ini"), QByteArray(platform::IniFile::MaxFileSize + 1, ' '));
        }
        Tmain_Form& form = program().start();
        // Taken before the attempt through the tool button, the command that switches the layout
        // on success; a failed attempt must leave it as it was.
        const QString layout = platform::KeyboardLayout::activeName();
        {
            // The script lives only in this block, so its single answer covers the failed attempt
            // and is gone before the second one.
            MessageBoxScript script;
            script.answer(MsgResult::Ok);
            named<QAction>(form, "tool_connect_TB")->trigger();
            QCOMPARE(script.shown().size(), 1);
            if (!message.isEmpty())
                QCOMPARE(script.texts().first(), message);
            QVERIFY(!script.texts().first().isEmpty());
            // A location error is reported as information without a caption, whereas the late
            // failure in lateErrorShowsTheDefaultBox() carries the error icon.
            QCOMPARE(script.shown().first().icon, MsgIcon::Information);
            QVERIFY(script.shown().first().caption.isEmpty());
        }
        QCOMPARE(program().terminateRequests(), 0);
        QCOMPARE(platform::KeyboardLayout::activeName(), layout);
        verifyNotConnected(form);

        // A second attempt, with the exchange answering, connects.
        program().writeProgramIni(program().locatorSection());
        program().connect();
        QCOMPARE(program().terminateRequests(), 0);
    }

    // A failure after sign-in reaches the default error box; the program stays open.
    void lateErrorShowsTheDefaultBox()
    {
        // The fault hits the first call after the notices, so sign-in and the notice board still
        // run normally. It applies once, and the branches are then never requested.
        program().exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("firm_name_OP"),
            { { "once", true },
                { "fault",
                    QJsonObject {
                        { "kind", "soapFault" }, { "string", "ORA-01403: данные не найдены" } } } });
        Tmain_Form& form = program().start();
        MessageBoxScript script;
        script.answer(MsgResult::Ok);
        auto signIn = ExchangeProgram::signInDriver(ExchangeProgram::broker());
        auto board = ExchangeProgram::noticeDriver();
        named<QAction>(form, "Connect_DB")->trigger();
        QVERIFY(board.done());
        QCOMPARE(script.shown().size(), 1);
        // Checks for the server's text within the message, so any wording around it may change
        // freely.
        QVERIFY2(script.texts().first().contains(QStringLiteral("ORA-01403: данные не найдены")),
            qPrintable(script.texts().first()));
        QCOMPARE(script.shown().first().icon, MsgIcon::Error);
        QCOMPARE(program().terminateRequests(), 0);
        QCOMPARE(program().callNames(),
            (QStringList { locatorCall, versionCall, signInCall, noticesCall, firmHeaderCall }));
        // A completed sign-in alone does not count as connected: the command stays enabled and the
        // pages hidden when a later step fails.
        QVERIFY(named<QAction>(form, "Connect_DB")->isEnabled());
        QVERIFY(named<QTabWidget>(form, "cxPageControl1")->isHidden());
    }

    void roleOfTheSignIn_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("iRole");
        // Roles 1, 3, 4 and 10 give iRole 1, the others tried give 0. Role 2 lies between two of
        // the accepted values, so a simple range test would not satisfy both lists.
        for (int role : { 1, 3, 4, 10 })
            QTest::addRow("role %d", role) << role << 1;
        for (int role : { 0, 2, 5 })
            QTest::addRow("role %d", role) << role << 0;
    }

    void roleOfTheSignIn()
    {
        QFETCH(int, role);
        QFETCH(int, iRole);
        // Prepares the next sign-in as trader 88 of firm 3 with the row's role, so it must come
        // before connect().
        ExchangeProgram::grantNextSignIn(program().exchange(), 88, 3, role);
        program().connect();
        QCOMPARE(program().form().session().iRole, iRole);
        QCOMPARE(program().form().session().id_trader, 88);
        QCOMPARE(program().form().session().id_firm, 3);
        // The flag is false for each role, including those with iRole 1, while firm 2 in
        // connectsEndToEnd() has it true. It therefore does not follow from the role.
        QVERIFY(!program().form().session().firm_is_broker);
        QCOMPARE(program().form().session().reg_number_broker, QStringLiteral("190000005"));
    }

    // "Доска объявлений" fetches and shows the notices again.
    void noticesAgain()
    {
        program().connect(ExchangeProgram::trader());
        // Connecting has already fetched the notices once. Clearing the log leaves only the calls
        // made by the command itself for the comparison below.
        program().exchange().calls().clear();
        QString notices;
        auto board = ExchangeProgram::noticeDriver(&notices);
        named<QAction>(program().form(), "tbNotice")->trigger();
        QVERIFY(board.done());
        QVERIFY(notices.startsWith(QStringLiteral("Торги 15.01")));
        // A single call is expected: the command uses the existing connection and repeats neither
        // the service location nor the sign-in.
        QCOMPARE(program().callNames(), QStringList { noticesCall });
    }
};

// The test class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included here, after the class.
HV_TEST_MAIN(TestMainFormConnect)
#include "tst_mainformconnect.moc"
