/*
 * Runs the client inside the test process against a fake exchange, from a temporary home to a
 * finished sign-in. The constructor prepares environment, settings, exchange and ini file, in that
 * order. start() then makes the windows, and the connect methods prepare their own sign-in driver
 * and key material before they all pass through connectWith(). Environment, settings and the
 * terminate hook are process-wide, so only one instance may live at a time. The accessors that
 * reach into the window set need start() or a connect first.
 */
#include "ExchangeProgram.h"
#include "support/NamedChild.h"

#include "bidloader/mainwindow/ApplicationTerminate.h"
#include "bidloader/mainwindow/main_Form.h"
#include "components/login/ClientLoginFm.h"
#include "components/noticeboard/zkrMessageBoardFm.h"
#include "platform/Cp1251.h"
#include "platform/DelphiDateTime.h"
#include "platform/Settings.h"
#include "support/TestKeyStore.h"

#include <QAction>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using testsupport::named;

using testsupport::ModalDialogDriver;

namespace {

// Searches the whole subtree by object name, not just the direct children. The name goes into the
// failure message because the recorded line is the same for every caller.
template<class Widget> Widget* child(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<Widget*>(QLatin1String(name));
    if (!widget)
        QTest::qFail(qPrintable(QStringLiteral("no %1").arg(QLatin1String(name))), __FILE__, __LINE__);
    return widget;
}

} // namespace

ExchangeProgram::Account ExchangeProgram::broker()
{
    return { QStringLiteral("broker"), QStringLiteral("Зерно 2026") };
}

ExchangeProgram::Account ExchangeProgram::trader()
{
    return { QStringLiteral("trader"), QStringLiteral("Пшеница 2026") };
}

ExchangeProgram::ExchangeProgram(const QString& scenarioName)
    : m_exchange(scenarioName)
{
    // No real home, desktop, proxy or per-user folder is read or written.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    for (const char* variable : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
             "ALL_PROXY", "no_proxy", "NO_PROXY" })
        qunsetenv(variable);
    // The reset comes first, as it would undo the values set after it.
    platform::Settings::resetToDefaults();
    platform::Settings::set(platform::Setting::PathLoaderConnectionDelay, 0);
    platform::Settings::set(platform::Setting::KeyStoreFolder, m_home.filePath(QStringLiteral("keystore")));

    // The ini text holds the exchange's address, so the exchange is started before the section is
    // built.
    m_exchange.start();
    writeProgramIni(locatorSection());
    // The hook captures this object, so it must not outlive it; the destructor takes it away.
    program::setTerminateHook([this] { ++m_terminateRequests; });
}

ExchangeProgram::~ExchangeProgram()
{
    // The windows go first, while the exchange, the hook and the test's settings are still in
    // place for whatever their destruction sets off.
    m_windows.reset();
    program::setTerminateHook(nullptr);
    platform::Settings::resetToDefaults();
}

QString ExchangeProgram::programIniFile() const
{
    return m_home.filePath(QStringLiteral("program/Harvella.ini"));
}

// Writes the path that programIniFile() returns. The two literals must stay equal, or start()
// would hand the windows a file that this method never wrote.
void ExchangeProgram::writeProgramIni(const QString& text)
{
    m_home.writeText(QStringLiteral("program/Harvella.ini"), text);
}

QString ExchangeProgram::baseAddress() const
{
    return m_exchange.baseUrl();
}

QString ExchangeProgram::locatorAddress() const
{
    return baseAddress() + QStringLiteral("/scripts/PathLoaderSrv.dll");
}

// The extra lines start on a line of their own, so "A=1" becomes one more key of [PathLoader].
// Both markers are filled by a single arg() call, which leaves a "%1" inside the extra lines as it
// is.
QString ExchangeProgram::locatorSection(const QString& extraLines) const
{
    return QStringLiteral("[PathLoader]\nAllowSetProxy=0\nPathLoaderURLType=2\nPathLoaderURL=%1\n%2")
        .arg(locatorAddress(), extraLines);
}

// An empty factory tests as false and selects the constructor without one. On a second call the
// new window set is built before the old one is destroyed, and references from the earlier start()
// are then no longer valid.
Tmain_Form& ExchangeProgram::start(const ProgramWindows::MainFormFactory& makeMainForm)
{
    m_windows = makeMainForm ? std::make_unique<ProgramWindows>(programIniFile(), makeMainForm)
                             : std::make_unique<ProgramWindows>(programIniFile());
    Tmain_Form& mainForm = m_windows->mainForm();
    mainForm.show();
    // show() returns before the window is on screen, so this waits until simulated clicks can meet
    // an exposed window.
    if (!QTest::qWaitForWindowExposed(&mainForm))
        QTest::qFail("the main window was never shown", __FILE__, __LINE__);
    return mainForm;
}

Tmain_Form& ExchangeProgram::form()
{
    return m_windows->mainForm();
}

// The reply goes ahead of the scenario's own and is marked "once", so that a later sign-in gets
// the scenario's answer again.
void ExchangeProgram::grantNextSignIn(fakeexchange::FakeExchange& exchange, int trader, int firm, int role)
{
    exchange.scenario().prependReply(QStringLiteral("ILoginSRV"), QStringLiteral("LoginByPassword"),
        { { "once", true },
            { "out",
                QJsonObject { { "AuthorizedUserData",
                    QJsonObject { { "SessionKey", "TEST-KEY-3" }, { "IDTrader", trader }, { "IDFirm", firm },
                        { "IDRole", role } } } } } });
}

// The account is captured by value because the lambda runs after this function has returned.
ModalDialogDriver ExchangeProgram::signInDriver(const Account& account)
{
    return ModalDialogDriver::of<login::TfmClientLogin>(
        QStringLiteral("fmClientLogin"),
        [account](login::TfmClientLogin* dialog) {
            // Waits for the dialog's starting mode, so that the switch to the password method is
            // made from a known state.
            QTRY_COMPARE(dialog->loginMode(), login::lmEDS);
            QTest::mouseClick(child<QRadioButton>(dialog, "RadioButtonLoginByPassword"), Qt::LeftButton);
            child<QLineEdit>(dialog, "EditLoginByPasswordUserName")->setText(account.user);
            child<QLineEdit>(dialog, "EditLoginByPasswordUserPassword")->setText(account.password);
            QPushButton* login = child<QPushButton>(dialog, "ButtonLogin");
            // A click on a disabled button does nothing; checking here shows the cause, not just a
            // failed connection later.
            QVERIFY(login->isEnabled());
            QTest::mouseClick(login, Qt::LeftButton);
            if (QTest::currentTestFailed())
                dialog->reject();
        },
        20000);
}

// The caller's string is written when the notice window appears, so it must live until then. The
// text is read before the window is closed.
ModalDialogDriver ExchangeProgram::noticeDriver(QString* shownText)
{
    return ModalDialogDriver::of<noticeboard::TfmMessageBoard>(
        QStringLiteral("fmMessageBoard"),
        [shownText](noticeboard::TfmMessageBoard* board) {
            if (shownText)
                *shownText = child<QPlainTextEdit>(board, "memNotices")->toPlainText();
            board->reject();
        },
        20000);
}

QString ExchangeProgram::brokerPin()
{
    return QStringLiteral("пин 2026");
}

// Makes the authority on the first call and registers it with the exchange then; later calls
// return the same one. Certificate and card sign-in share it, so both lead to the same session
// key.
const testsupport::TestCa& ExchangeProgram::brokerAuthority()
{
    if (!m_brokerAuthority) {
        m_brokerAuthority = std::make_unique<testsupport::TestCa>(QStringLiteral("УЦ биржи"));
        m_exchange->scenario().trustSigners(
            m_brokerAuthority->certificate().pem(), QStringLiteral("DEMO-SESSION-KEY"));
    }
    return *m_brokerAuthority;
}

void ExchangeProgram::connectByCertificate()
{
    testsupport::TestKeyStore store(platform::Settings::string(platform::Setting::KeyStoreFolder));
    store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
    const testsupport::TestKey key = testsupport::TestKey::generate();
    const testsupport::TestCertificate certificate
        = brokerAuthority().issue(testsupport::CertificateSpec::named(QStringLiteral("Брокер")), key);
    // The container is given the PIN as CP1251 bytes, while the dialog below gets it as Unicode
    // text, so the sign-in also covers the conversion between them. The provider "p75" is added
    // before the container that refers to it.
    store.addContainer(
        QStringLiteral("p75"), QStringLiteral("broker"), &key, &certificate, platform::toCp1251(brokerPin()));
    connectWith(ModalDialogDriver::of<login::TfmClientLogin>(
        QStringLiteral("fmClientLogin"),
        [](login::TfmClientLogin* dialog) {
            auto* certificates = child<QComboBox>(dialog, "ComboBoxLoginByEDSCertificateID");
            // No method is clicked, as the dialog starts in certificate mode. The wait lasts until
            // the container made above is the one selected.
            QTRY_COMPARE(certificates->currentText(), QStringLiteral("broker"));
            auto* pin = child<QLineEdit>(dialog, "EditLoginByEDSCertificatePassword");
            QVERIFY(pin->isVisible());
            pin->setText(brokerPin());
            QTest::mouseClick(child<QPushButton>(dialog, "ButtonLogin"), Qt::LeftButton);
            if (QTest::currentTestFailed())
                dialog->reject();
        },
        20000));
}

void ExchangeProgram::connectByIdCard()
{
    // The reader is kept in a member so that it outlives this call, and it is started before its
    // address goes into the settings.
    m_cardReader = std::make_unique<fakes::FakeCardReader>();
    m_cardReader->signAs(
        brokerAuthority().issue(testsupport::CertificateSpec::named(QStringLiteral("Брокер с картой"))));
    m_cardReader->start();
    platform::Settings::set(platform::Setting::IdCardReaderUrl, m_cardReader->readerUrl());
    // The card signs at its own present moment, which the exchange's clock must agree with.
    m_exchange->scenario().prependReply(QStringLiteral("ILoginSRV"), QStringLiteral("GetServerDateTime"),
        { { "return", platform::toDelphiDateTime(QDateTime::currentDateTimeUtc()) } });
    // The server time above is fixed when the reply is queued and does not advance, so the sign-in
    // follows directly.
    connectWith(ModalDialogDriver::of<login::TfmClientLogin>(
        QStringLiteral("fmClientLogin"),
        [](login::TfmClientLogin* dialog) {
            QTRY_COMPARE(dialog->loginMode(), login::lmEDS);
            QTest::mouseClick(child<QRadioButton>(dialog, "RadioButtonLoginByIDCard"), Qt::LeftButton);
            QPushButton* login = child<QPushButton>(dialog, "ButtonLogin");
            // Nothing is typed for the card, so the button has to be enabled by the choice of
            // method alone.
            QVERIFY(login->isEnabled());
            QTest::mouseClick(login, Qt::LeftButton);
            if (QTest::currentTestFailed())
                dialog->reject();
        },
        20000));
}

void ExchangeProgram::connect(const Account& account)
{
    connectWith(signInDriver(account));
}

void ExchangeProgram::connectWith(ModalDialogDriver signIn)
{
    if (!m_windows)
        start();
    // This driver must exist before the trigger, since the dialogs are modal and open while
    // trigger() is still running.
    auto notices = noticeDriver();
    named<QAction>(form(), "Connect_DB")->trigger();
    // Handling both dialogs is not enough: a connect item that is still enabled also counts as not
    // connected.
    if (!signIn.done() || !notices.done() || named<QAction>(form(), "Connect_DB")->isEnabled())
        QTest::qFail("the program did not connect", __FILE__, __LINE__);
}

QStringList ExchangeProgram::callNames() const
{
    QStringList names;
    for (const fakeexchange::RecordedCall& call : m_exchange->calls().entries()) {
        // A call without a provider name gives an empty string here and is listed by its
        // operation. Dataset calls are listed by provider instead, which tells apart calls that
        // share one operation.
        const QString provider = call.params.value(QStringLiteral("ProviderName")).toString();
        names << (provider.isEmpty() ? call.service + u'.' + call.operation : call.service + u'.' + provider);
    }
    return names;
}
