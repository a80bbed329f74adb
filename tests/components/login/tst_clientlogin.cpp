// Sign-in against the fake exchange's sign-in service over real HTTP, with the dialog driven as a
// user would: the password method end to end, its failures as the user sees them, the input checks
// before the dialog, cancelling while a worker runs, and the certificate and identity-card panels.
#include "components/common/WorkerThread.h"
#include "components/login/ClientLogin.h"
#include "components/login/ClientLoginFm.h"
#include "components/login/ClientLoginThread.h"
#include "components/login/LoginIntf.h"
#include "components/login/SignedLoginBackend.h"
#include "platform/ProgramVersion.h"
#include "platform/Settings.h"
#include "soap/SoapChannel.h"

#include "LoginDialogDriver.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/LoginService.h"
#include "support/LoopbackServer.h"
#include "support/ModalDialogDriver.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"
#include "support/XmlCompare.h"

#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using fakeexchange::FakeExchange;
using fakeexchange::Scenario;
using namespace login;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::Setting;
using platform::Settings;
using testsupport::MessageBoxScript;
using testsupport::ModalDialogDriver;

using logintest::onDialog;

namespace {

const QString caption = QStringLiteral("Кварис");
const QString softwareId = QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}");
// Used both to address scripted replies to the fake exchange and to check which service a recorded
// call reached.
const QString service = QStringLiteral("ILoginSRV");
const QString userName = QStringLiteral("broker");
const QString password = QStringLiteral("Зерно 2026");
// Expected in the request in place of the typed password. It belongs to the trimmed value of the
// constant above, so changing that password means changing this literal too.
const QString passwordDigest = QStringLiteral("179C7D825DC9275607947CDBC795BA28");

// Loads the file anew for each exchange, so replies that one test prepends do not carry over to
// the next.
Scenario loginScenario()
{
    return Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/login.json"));
}

// A scripted answer granting what `userData` holds.
QJsonObject grantReply(const QJsonObject& userData)
{
    // The two nested keys give the answer its place in a scripted reply; other keys, such as
    // "fault", can be added beside "out", as cancelWhileSigningIn does.
    return { { "out", QJsonObject { { "AuthorizedUserData", userData } } } };
}

// The literal password sign-in request, with the program's version put in.
QByteArray requestFixture()
{
    QFile file(QStringLiteral(HV_TEST_DATA_DIR "/exchange/ILoginSRV/LoginByPassword.request.xml"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sign-in request fixture");
    // The fixture holds a placeholder because the request carries the running program's version; a
    // literal number would break the comparison at the next version change.
    return file.readAll().replace("{version}", platform::ProgramVersion::fileVersion().toUtf8());
}

// Gives the address without a closing slash, the form in which the tests hand it to the sign-in
// code.
QString baseOf(const FakeExchange& exchange)
{
    return exchange.url(QString()).toString(QUrl::StripTrailingSlash);
}

// Looks a control up by object name and type at any depth of the dialog. A missing control aborts
// the whole test program: QVERIFY cannot be used in a function that returns a value, and a null
// result would only crash the caller later.
template<class Widget> Widget* child(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

QLineEdit* edit(QWidget* dialog, const char* name)
{
    return child<QLineEdit>(dialog, name);
}

QPushButton* loginButton(QWidget* dialog)
{
    return child<QPushButton>(dialog, "ButtonLogin");
}

// Waits until the first activation has filled the certificate list.
void waitForActivation(TfmClientLogin* dialog)
{
    // Two waits are needed: the certificate mode alone does not show that the search has ended,
    // because the list holds its "please wait" entry until then. A search that finds nothing or
    // fails also replaces that entry, so this wait serves those tests as well. A wait that times
    // out returns from this helper only, not from the test that called it.
    QTRY_COMPARE(dialog->loginMode(), lmEDS);
    QTRY_VERIFY(child<QComboBox>(dialog, "ComboBoxLoginByEDSCertificateID")->currentText()
        != QStringLiteral("Подождите, мы выбираем подходящие сертификаты..."));
}

// Waits for the first activation, chooses the password method and types the credentials.
void typeCredentials(TfmClientLogin* dialog, const QString& user, const QString& secret)
{
    // Activation ends in certificate mode, so choosing the password method earlier would race with
    // it. The dialog must therefore be in certificate mode when this helper is called; in any
    // other mode the wait times out.
    waitForActivation(dialog);
    QTest::mouseClick(child<QRadioButton>(dialog, "RadioButtonLoginByPassword"), Qt::LeftButton);
    QCOMPARE(dialog->loginMode(), lmPassword);
    // Sets the text directly instead of sending keys, which keeps leading and trailing blanks and
    // Cyrillic letters exactly as given.
    edit(dialog, "EditLoginByPasswordUserName")->setText(user);
    edit(dialog, "EditLoginByPasswordUserPassword")->setText(secret);
}

// Sets the three values the tests vary. A test that needs a different one overrides it afterwards,
// as the missing-input test does with the application identifier.
void configure(TClientLogin& login, const QString& loginUrl)
{
    login.setCaption(caption);
    login.setSoftwareID(softwareId);
    login.setLoginURL(loginUrl);
}

// A signing core stand-in that offers the given identities and signs in with a fixed grant.
// A signing core stand-in: offers the given identities; a certificate sign-in notes what the dialog
// handed it and is granted "CERT-KEY".
class ListedBackend : public SignedLoginBackend {
public:
    // Lives in the test, not in the backend, because the backend is given away to
    // setSignedLoginBackend while the test still has to read the values after sign-in.
    struct Handed {
        QString container;
        QString password;
        QString loginUrl;
    };

    // The record is borrowed and must outlive the backend's use; null means that nothing is noted
    // down.
    explicit ListedBackend(QList<LoginCertificate> list, Handed* handed = nullptr)
        : m_list(std::move(list))
        , m_handed(handed)
    {
    }
    QList<LoginCertificate> certificates(components::Cancellation&) override { return m_list; }
    std::unique_ptr<LoginWorker> certificateWorker(const LoginCertificate& certificate,
        const QString& password, const LoginConnection& connection) override
    {
        // Noted when the worker is created, not when it runs, so the values are exactly what the
        // dialog passed in, after its own trimming.
        if (m_handed)
            *m_handed = { certificate.containerName, password, connection.loginURL };
        return std::make_unique<GrantingWorker>();
    }
    std::unique_ptr<LoginWorker> idCardWorker(const LoginConnection&) override
    {
        return std::make_unique<GrantingWorker>();
    }

private:
    // Succeeds without any network traffic, which is why tests using this backend can give an
    // address where no exchange is running.
    class GrantingWorker : public LoginWorker {
    public:
        GrantingWorker()
            : LoginWorker(components::StatusWording::NoticesAndSignIn)
        {
        }

    protected:
        // The last number comes back as the role: certificateSignIn expects 3. Three different
        // values make a mix-up of the fields visible.
        LoginResult call() override { return { QStringLiteral("CERT-KEY"), 1, 2, 3 }; }
    };

    QList<LoginCertificate> m_list;
    Handed* m_handed;
};

} // namespace

class TestClientLogin : public QObject {
    Q_OBJECT
    testsupport::TempFolder m_temp;

private slots:
    // This machine has no keys and no card reader: an empty key store, nothing at the crypto
    // service's and the reader's ports, no outside crypto library.
    void init()
    {
        // The folder is a path inside this object's temporary folder, so keys installed on the
        // developer's machine cannot appear in the certificate list. Qt Test runs this before
        // every test function and every data row.
        Settings::set(Setting::KeyStoreFolder, m_temp.filePath(QStringLiteral("keys")));
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        Settings::set(Setting::OutsideCryptoLibrary, QString());
        Settings::set(Setting::IdCardReaderUrl,
            QStringLiteral("http://127.0.0.1:%1/sign_kta_cms").arg(testsupport::closedPort()));
    }

    void cleanup()
    {
        // Settings and the backend are process-wide, so both are put back before the next test or
        // row. The wait for the worker count then keeps a worker left over from one test from
        // running into the next, and the last check fails a test that leaves a window open.
        Settings::resetToDefaults();
        setSignedLoginBackend(nullptr);
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        HV_VERIFY_NO_WINDOWS_LEFT();
    }

    // All rows must lead to the same request parameters and the same session; they differ only in
    // where the surplus blanks are put.
    void signsInByPassword_data()
    {
        QTest::addColumn<QString>("typedUser");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("urlAround");
        QTest::newRow("as typed") << userName << password << QString();
        // The dialog trims both before the digest is made; the worker trims the address.
        QTest::newRow("blanks around user and password") << "  broker "
                                                         << " Зерно 2026  " << QString();
        QTest::newRow("blanks around the address") << userName << password << "  ";
    }

    void signsInByPassword()
    {
        QFETCH(QString, typedUser);
        QFETCH(QString, typedPassword);
        QFETCH(QString, urlAround);
        FakeExchange exchange(loginScenario());
        exchange.start();
        TClientLogin login;
        // In the third row the address has two blanks on each side, and the request must still
        // reach the exchange.
        configure(login, urlAround + baseOf(exchange) + urlAround);

        // Execute blocks in the modal dialog, so the user's steps have to be set up before it is
        // called; they run from inside the dialog's event loop.
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            QCOMPARE(dialog->windowTitle(), caption);
            typeCredentials(dialog, typedUser, typedPassword);
            QVERIFY(loginButton(dialog)->isEnabled());
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
            // Checked straight after the click, with no waiting: the dialog must lock the button
            // and the input panel as part of handling the click, so that a second click cannot
            // start another attempt.
            QVERIFY(dialog->isLoginInProcess());
            QVERIFY(!loginButton(dialog)->isEnabled());
            QVERIFY(!child<QWidget>(dialog, "PanelLoginByPassword")->isEnabled());
        });
        QVERIFY(login.Execute());
        QVERIFY(driver.done());
        QCOMPARE(login.SessionKey(), QStringLiteral("DEMO-SESSION-KEY"));
        QCOMPARE(login.TraderID(), 77);
        QCOMPARE(login.FirmID(), 2);
        QCOMPARE(login.Role(), 1);

        const auto calls = exchange.calls().entries();
        // Password sign-in is a single request; unlike the identity-card method it fetches no
        // temporary key or server time first.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).service, service);
        QCOMPARE(calls.at(0).operation, QStringLiteral("LoginByPassword"));
        // The inner quotes are part of the header value, so they are compared as well.
        QCOMPARE(calls.at(0).soapAction, QStringLiteral("\"urn:LoginIntf-ILogin#LoginByPassword\""));
        const QVariantMap sent = calls.at(0).params.value(QStringLiteral("AuthorisationData")).toMap();
        QCOMPARE(sent.value(QStringLiteral("Login")).toString(), userName);
        // The digest is the same for the row with blanks around the password, which shows that
        // trimming comes before the digest.
        QCOMPARE(sent.value(QStringLiteral("Password")).toString(), passwordDigest);
        QCOMPARE(sent.value(QStringLiteral("IDApplication")).toString(), softwareId);
        QCOMPARE(sent.value(QStringLiteral("ApplicationVersion")).toString(),
            platform::ProgramVersion::fileVersion());
        // The service path is appended to the configured base address, and no blank from the third
        // row may end up in it.
        QCOMPARE(exchange.requests().last().path(), QStringLiteral("/soap/ILoginSRV"));
        // The other rows are compared by parameters only. Wrapping the literal in QByteArray makes
        // this a comparison of contents; currentDataTag returns a bare pointer.
        if (QTest::currentDataTag() == QByteArray("as typed"))
            HV_COMPARE_XML(exchange.requests().last().body, requestFixture());
    }

    // The operations the signature methods use, spoken directly on a channel.
    void signatureOperations()
    {
        FakeExchange exchange(loginScenario());
        exchange.start();
        // Only the sign-in itself gets a scripted reply; the server time and the temporary key are
        // the ones the fake exchange gives with the loaded scenario.
        exchange.scenario().prependReply(service, QStringLiteral("LoginByElectronicSignature"),
            grantReply({ { "SessionKey", "EDS-KEY" }, { "IDTrader", 8 }, { "IDFirm", 9 }, { "IDRole", 4 } }));
        soap::SoapChannel channel;
        // The blanks around the address check that connecting trims it here too, without the
        // dialog or a worker in between.
        connectToLoginService(
            channel, { softwareId, QStringLiteral("1.0"), " " + baseOf(exchange) + " ", {} });
        QCOMPARE(GetServerDateTime(channel), 46373.5);
        QCOMPARE(GetTempKey(channel), QStringLiteral("5F2A9C1E-TEMP-KEY"));
        // The first two fields are the temporary key and its signature. The checks below look for
        // each under its own name, so swapping them would be noticed.
        const TAuthorizedUserData granted = LoginByElectronicSignature(channel,
            { QStringLiteral("5F2A9C1E-TEMP-KEY"), QStringLiteral("99999!!!MIIB"), softwareId, "1.0" });
        QCOMPARE(granted.SessionKey, QStringLiteral("EDS-KEY"));
        QCOMPARE(granted.IDTrader, 8);
        QCOMPARE(granted.IDFirm, 9);
        QCOMPARE(granted.IDRole, 4);

        const auto calls = exchange.calls().entries();
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.at(0).soapAction, QStringLiteral("\"urn:LoginIntf-ILogin#GetServerDateTime\""));
        QCOMPARE(calls.at(1).soapAction, QStringLiteral("\"urn:LoginIntf-ILogin#GetTempKey\""));
        const QVariantMap sent = calls.at(2).params.value(QStringLiteral("AuthorisationData")).toMap();
        QCOMPARE(sent.value(QStringLiteral("TempKey")).toString(), QStringLiteral("5F2A9C1E-TEMP-KEY"));
        QCOMPARE(sent.value(QStringLiteral("TempKeySignature")).toString(), QStringLiteral("99999!!!MIIB"));
        // The test supplies no signer certificate, yet the parameter must still be in the request;
        // only its presence is checked, not its content.
        QVERIFY(calls.at(2).params.contains(QStringLiteral("SignerCertificateData")));
    }

    // The grant's ErrorCode and warning are not acted on: an answer without a fault signs in.
    void grantWithErrorCodeSignsIn()
    {
        FakeExchange exchange(loginScenario());
        exchange.start();
        // The trader, firm and role differ from the 77, 2 and 1 of the ordinary scenario, so a
        // match proves that this scripted grant was used. No message box is scripted, since the
        // warning text is not meant to be shown.
        exchange.scenario().prependReply(service, QStringLiteral("LoginByPassword"),
            grantReply({ { "SessionKey", "KEY-WITH-WARNING" }, { "IDTrader", 12 }, { "IDFirm", 34 },
                { "IDRole", 10 }, { "ErrorCode", 5 }, { "WarningMessage", "Пароль скоро истечёт" } }));
        TClientLogin login;
        configure(login, baseOf(exchange));
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            typeCredentials(dialog, userName, password);
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
        });
        QVERIFY(login.Execute());
        QCOMPARE(login.SessionKey(), QStringLiteral("KEY-WITH-WARNING"));
        QCOMPARE(login.TraderID(), 12);
        QCOMPARE(login.FirmID(), 34);
        QCOMPARE(login.Role(), 10);
    }

    // A refused password: the server's text alone (no status), the password emptied and focused,
    // the user name kept; a corrected password then signs in with a new attempt.
    void wrongPasswordThenRetry()
    {
        FakeExchange exchange(loginScenario());
        exchange.start();
        TClientLogin login;
        configure(login, baseOf(exchange));
        MessageBoxScript boxes;
        // The answer is queued beforehand because the box opens while the dialog's action is still
        // running, and nobody else could close it.
        boxes.answer(platform::MsgResult::Ok);

        auto driver = onDialog([&](TfmClientLogin* dialog) {
            typeCredentials(dialog, userName, QStringLiteral("неверный"));
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
            // The reply arrives through the event loop, so the steps must wait for the box before
            // looking at the state it leaves behind.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 15000);
            const platform::MessageRequest& box = boxes.shown().at(0);
            QCOMPARE(box.text, fakeexchange::wrongPasswordText());
            QCOMPARE(box.caption, caption);
            QCOMPARE(box.icon, MsgIcon::None);
            QCOMPARE(box.buttons, MsgButtons::Ok);
            QVERIFY(!dialog->isLoginInProcess());
            QCOMPARE(dialog->loginMode(), lmPassword);
            QLineEdit* secret = edit(dialog, "EditLoginByPasswordUserPassword");
            QVERIFY(secret->text().isEmpty());
            QCOMPARE(dialog->focusWidget(), secret);
            QCOMPARE(edit(dialog, "EditLoginByPasswordUserName")->text(), userName);
            // The user name is still there, so it is the emptied password that keeps the button
            // disabled; filling in the password alone must be enough to enable it for the second
            // click.
            QVERIFY(!loginButton(dialog)->isEnabled());
            QVERIFY(child<QWidget>(dialog, "PanelLoginByPassword")->isEnabled());

            secret->setText(password);
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
        });
        QVERIFY(login.Execute());
        QVERIFY(driver.done());
        QCOMPARE(login.SessionKey(), QStringLiteral("DEMO-SESSION-KEY"));
        // One request for each attempt: the refusal is not retried behind the user's back, and the
        // correction is really sent.
        QCOMPARE(exchange.calls().count(), 2);
    }

    // The shown texts are the complete message. HTTP failures put the status in brackets before
    // the wording, while a connection that is never made has no status to show.
    void failedExchangeIsWorded_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listens at the address
        QTest::addColumn<QString>("shown");
        QTest::newRow("400") << 400 << "(400) Плохой запрос";
        QTest::newRow("401") << 401 << "(401) Не авторизован";
        QTest::newRow("403") << 403 << "(403) Запрещено";
        QTest::newRow("404") << 404 << "(404) Ресурс не найден";
        QTest::newRow("407") << 407 << "(407) Необходима авторизация прокси";
        QTest::newRow("408") << 408 << "(408) Время ожидания истекло";
        QTest::newRow("500") << 500 << "(500) Внутренняя ошибка сервера";
        QTest::newRow("502") << 502 << "(502) Плохой шлюз";
        QTest::newRow("503") << 503 << "(503) Сервис недоступен";
        QTest::newRow("no server") << 0 << "Невозможно установить соединение с сервером";
    }

    // Every failed exchange leaves the dialog open; cancelling it then ends sign-in with nothing.
    void failedExchangeIsWorded()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        FakeExchange exchange(loginScenario());
        exchange.start();
        // Queued for the "no server" row as well, where it has no effect because that row's
        // address is a closed port and not this exchange.
        exchange.scenario().prependReply(service, QStringLiteral("LoginByPassword"),
            { { "fault", QJsonObject { { "kind", "http" }, { "status", status } } } });
        TClientLogin login;
        configure(login,
            status == 0 ? QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedPort())
                        : baseOf(exchange));
        MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);

        auto driver = onDialog([&](TfmClientLogin* dialog) {
            typeCredentials(dialog, userName, password);
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 15000);
            QCOMPARE(boxes.shown().at(0).text, shown);
            QCOMPARE(boxes.shown().at(0).caption, caption);
            // The password is dropped after a transport failure just as after a refusal, so the
            // user types it again in either case.
            QVERIFY(edit(dialog, "EditLoginByPasswordUserPassword")->text().isEmpty());
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(child<QPushButton>(dialog, "ButtonCancel"), Qt::LeftButton);
        });
        QVERIFY(!login.Execute());
        QVERIFY(driver.done());
        // A failed attempt must leave nothing behind in the login object: the key is empty and the
        // trader is still 0.
        QVERIFY(login.SessionKey().isEmpty());
        QCOMPARE(login.TraderID(), 0);
    }

    void missingInputIsReportedBeforeTheDialog_data()
    {
        QTest::addColumn<QString>("loginUrl");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no address") << QString() << softwareId << "Не задан путь подключения";
        // The address only has to be non-empty for this row; nothing connects to it, because the
        // missing identifier ends the attempt first.
        QTest::newRow("no identifier")
            << "http://127.0.0.1:1" << QString() << "Не задан идентификатор приложения";
        // With both values missing, the order of the checks decides the message, and just one box
        // may appear.
        QTest::newRow("neither: the address first") << QString() << QString() << "Не задан путь подключения";
    }

    void missingInputIsReportedBeforeTheDialog()
    {
        QFETCH(QString, loginUrl);
        QFETCH(QString, application);
        QFETCH(QString, shown);
        TClientLogin login;
        configure(login, loginUrl);
        // Replaces the identifier that configure has just set, so it has to come second.
        login.setSoftwareID(application);
        MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        // No dialog driver is set up here: if the check let the dialog open, nothing would operate
        // it and Execute would not return as expected.
        QVERIFY(!login.Execute());
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().at(0).text, shown);
        QCOMPARE(boxes.shown().at(0).caption, caption);
        QCOMPARE(boxes.shown().at(0).buttons, MsgButtons::Ok);
        QVERIFY(login.SessionKey().isEmpty());
    }

    // Cancel closes the dialog at once; the success the detached worker reports later changes
    // nothing and shows nothing.
    void cancelWhileSigningIn()
    {
        FakeExchange exchange(loginScenario());
        exchange.start();
        QJsonObject lateGrant = grantReply(
            { { "SessionKey", "LATE-KEY" }, { "IDTrader", 5 }, { "IDFirm", 6 }, { "IDRole", 7 } });
        // Holds the successful answer back for 1.5 seconds, long enough for the Cancel click to
        // come first. The reply stays a valid grant, so it could sign the user in if it were still
        // listened to.
        lateGrant.insert("fault", QJsonObject { { "kind", "delay" }, { "ms", 1500 } });
        exchange.scenario().prependReply(service, QStringLiteral("LoginByPassword"), lateGrant);
        TClientLogin login;
        configure(login, baseOf(exchange));

        auto driver = onDialog([&](TfmClientLogin* dialog) {
            typeCredentials(dialog, userName, password);
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
            QVERIFY(dialog->isLoginInProcess());
            QTest::mouseClick(child<QPushButton>(dialog, "ButtonCancel"), Qt::LeftButton);
        });
        QVERIFY(!login.Execute());
        QVERIFY(driver.done());
        // Cancel can close the dialog before the worker's request has arrived. Waiting for the
        // call makes sure that a grant is really on its way, otherwise the checks below would
        // prove nothing.
        QVERIFY(exchange.calls().waitForCount(1, 10000));
        // The worker ends on its own; its delivery reaches nobody.
        QTRY_COMPARE_WITH_TIMEOUT(components::liveWorkerCount(), 0, 15000);
        // A result already queued for this thread would be delivered now, so the empty key below
        // is not merely a matter of timing.
        QCoreApplication::processEvents();
        QVERIFY(login.SessionKey().isEmpty());
        QCOMPARE(login.TraderID(), 0);
        QCOMPARE(login.Role(), 0);
    }

    // A machine without keys or card reader: the certificate list offers nothing and says how to
    // get a certificate; the identity card may be tried at once, and the attempt ends with the
    // reader's failure after the server's temporary key, before any sign-in; switching methods
    // empties what was typed.
    void methodsWithoutKeysOrReader()
    {
        FakeExchange exchange(loginScenario());
        exchange.start();
        TClientLogin login;
        configure(login, baseOf(exchange));
        MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);

        auto driver = onDialog([&](TfmClientLogin* dialog) {
            waitForActivation(dialog);
            auto* combo = child<QComboBox>(dialog, "ComboBoxLoginByEDSCertificateID");
            // The single entry is the hint itself, not a certificate, which is why the list is
            // also disabled. Code that counts entries cannot take the count alone as the number of
            // certificates.
            QCOMPARE(combo->count(), 1);
            QCOMPARE(combo->currentText(),
                QStringLiteral(
                    "Запустите криптосервис или вставьте НКИ в USB-порт компьютера --> Обновить "));
            QVERIFY(!combo->isEnabled());
            // With nothing to choose, focus goes to the refresh button, the control the hint
            // points to.
            QCOMPARE(dialog->focusWidget(), child<QWidget>(dialog, "ButtonRefreshCertificateList"));
            QVERIFY(!loginButton(dialog)->isEnabled());
            QVERIFY(!child<QWidget>(dialog, "ImageCardReader")->isVisible());

            // Refreshing finds nothing more.
            QTest::mouseClick(child<QToolButton>(dialog, "ButtonRefreshCertificateList"), Qt::LeftButton);
            // The refresh uses the same "please wait" entry and the mode is unchanged, so the
            // helper written for activation also waits for this second search.
            waitForActivation(dialog);
            QCOMPARE(combo->currentText(),
                QStringLiteral(
                    "Запустите криптосервис или вставьте НКИ в USB-порт компьютера --> Обновить "));
            QVERIFY(!loginButton(dialog)->isEnabled());

            typeCredentials(dialog, userName, password);
            QCOMPARE(dialog->focusWidget(), edit(dialog, "EditLoginByPasswordUserName"));
            // Leaving the password method must clear and disable its fields, so credentials do not
            // linger behind a method that is not selected.
            QTest::mouseClick(child<QRadioButton>(dialog, "RadioButtonLoginByEDS"), Qt::LeftButton);
            QVERIFY(edit(dialog, "EditLoginByPasswordUserName")->text().isEmpty());
            QVERIFY(edit(dialog, "EditLoginByPasswordUserPassword")->text().isEmpty());
            QVERIFY(!edit(dialog, "EditLoginByPasswordUserName")->isEnabled());
            QVERIFY(!child<QRadioButton>(dialog, "RadioButtonLoginByPassword")->isChecked());

            QTest::mouseClick(child<QRadioButton>(dialog, "RadioButtonLoginByIDCard"), Qt::LeftButton);
            QCOMPARE(dialog->loginMode(), lmIDCard);
            QVERIFY(child<QWidget>(dialog, "ImageCardReader")->isVisible());
            QVERIFY(!child<QWidget>(dialog, "ImageCardReaderDisabled")->isVisible());
            // The identity card needs no input in the dialog, so the button is enabled as soon as
            // the method is chosen, without first looking for a reader.
            QVERIFY(loginButton(dialog)->isEnabled());
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 15000);
            // The reader's connection failure is shown with its own text, unlike a failure to
            // reach the exchange, which gets the Russian wording tested in failedExchangeIsWorded.
            QCOMPARE(boxes.shown().at(0).text, QStringLiteral("Connection refused"));
            QCOMPARE(boxes.shown().at(0).caption, caption);
            // The method stays selected and the button enabled, so the user can connect a reader
            // and try again without choosing anything anew.
            QCOMPARE(dialog->loginMode(), lmIDCard);
            QVERIFY(loginButton(dialog)->isEnabled());
            dialog->reject();
        });
        QVERIFY(!login.Execute());
        QVERIFY(driver.done());
        QStringList operations;
        for (const auto& call : exchange.calls().entries())
            operations.append(call.operation);
        // The order matters: the temporary key is fetched first, then the server time, and only
        // then is the reader asked. No sign-in operation may follow once the reader has failed.
        QCOMPARE(
            operations, (QStringList { QStringLiteral("GetTempKey"), QStringLiteral("GetServerDateTime") }));
    }

    // A lone certificate is selected automatically, and -1 stands for no selection when there are
    // several. Sign-in is possible at once only if the selected certificate needs no password.
    void certificateList_data()
    {
        QTest::addColumn<QList<int>>("providerTypes");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<bool>("passwordAsked");
        QTest::addColumn<bool>("loginAtOnce");
        QTest::newRow("one container certificate") << QList<int> { 75 } << 0 << false << true;
        QTest::newRow("one crypto-service certificate")
            << QList<int> { cryptoServiceProviderType } << 0 << true << false;
        QTest::newRow("several") << QList<int> { 75, cryptoServiceProviderType } << -1 << false << false;
    }

    // What the first activation makes of the signing core's list.
    void certificateList()
    {
        QFETCH(QList<int>, providerTypes);
        QFETCH(int, preselected);
        QFETCH(bool, passwordAsked);
        QFETCH(bool, loginAtOnce);
        QList<LoginCertificate> list;
        // The name takes its number from the list's size before the append, giving "Контейнер 1",
        // "Контейнер 2". The list order follows the provider types, which the index changes
        // further down rely on.
        for (int type : std::as_const(providerTypes))
            list.append({ QStringLiteral("Контейнер %1").arg(list.size() + 1), type,
                type == cryptoServiceProviderType, {} });
        setSignedLoginBackend(std::make_unique<ListedBackend>(list));
        // The dialog is created and shown directly, without Execute, so the test can inspect it
        // step by step and needs no driver. No sign-in is started, so the address is never
        // contacted.
        TfmClientLogin dialog(caption, { softwareId, {}, QStringLiteral("http://127.0.0.1:1"), {} });
        dialog.show();
        waitForActivation(&dialog);

        auto* combo = child<QComboBox>(&dialog, "ComboBoxLoginByEDSCertificateID");
        QVERIFY(combo->isEnabled());
        QCOMPARE(combo->count(), list.size());
        QCOMPARE(combo->currentIndex(), preselected);
        QLineEdit* secret = edit(&dialog, "EditLoginByEDSCertificatePassword");
        // isHidden reflects whether the control itself was hidden, whereas isVisible would also
        // depend on its parents being shown.
        QCOMPARE(!secret->isHidden(), passwordAsked);
        QCOMPARE(!child<QLabel>(&dialog, "LabelLoginByEDSCertificatePassword")->isHidden(), passwordAsked);
        QCOMPARE(loginButton(&dialog)->isEnabled(), loginAtOnce);
        if (passwordAsked) {
            QCOMPARE(dialog.focusWidget(), secret);
            // Three blanks count as no password, in line with the trimming at sign-in; otherwise
            // the button would allow an attempt with an empty key password.
            secret->setText(QStringLiteral("   "));
            QVERIFY(!loginButton(&dialog)->isEnabled());
            secret->setText(QStringLiteral("1234"));
            QVERIFY(loginButton(&dialog)->isEnabled());
        }
        if (preselected < 0) {
            combo->setCurrentIndex(1); // the crypto-service certificate asks for its password
            QVERIFY(!secret->isHidden());
            QVERIFY(!loginButton(&dialog)->isEnabled());
            // Going back to the container certificate must undo both effects: the password field
            // disappears and its emptiness no longer blocks the button.
            combo->setCurrentIndex(0);
            QVERIFY(secret->isHidden());
            QVERIFY(loginButton(&dialog)->isEnabled());
        }
        dialog.close();
    }

    // A certificate sign-in hands the signing core the chosen identity and the trimmed key password.
    void certificateSignIn()
    {
        // Declared before the backend that receives its address, and filled in while Execute runs.
        ListedBackend::Handed handed;
        setSignedLoginBackend(std::make_unique<ListedBackend>(
            QList<LoginCertificate> { { QStringLiteral("Контейнер брокера"), 75, false, {} },
                { QStringLiteral("Сертификат криптосервиса"), cryptoServiceProviderType, true, {} } },
            &handed));
        TClientLogin login;
        configure(login, QStringLiteral("http://127.0.0.1:1"));
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            waitForActivation(dialog);
            // With two certificates none is preselected, so the test has to choose; the second one
            // is the one that asks for a password.
            child<QComboBox>(dialog, "ComboBoxLoginByEDSCertificateID")->setCurrentIndex(1);
            // Only the outer blanks go: " пин 1 " must arrive as "пин 1", with the inner space
            // kept.
            edit(dialog, "EditLoginByEDSCertificatePassword")->setText(QStringLiteral(" пин 1 "));
            QTest::mouseClick(loginButton(dialog), Qt::LeftButton);
        });
        QVERIFY(login.Execute());
        QCOMPARE(login.SessionKey(), QStringLiteral("CERT-KEY"));
        QCOMPARE(login.Role(), 3);
        QCOMPARE(handed.container, QStringLiteral("Сертификат криптосервиса"));
        QCOMPARE(handed.password, QStringLiteral("пин 1"));
        QCOMPARE(handed.loginUrl, QStringLiteral("http://127.0.0.1:1"));
    }

    // An exception from the search must end up as a text in the list, not as a message box or an
    // endless "please wait". No box is scripted, so the list is the only place where the failure
    // is expected.
    void certificateSearchFailure()
    {
        class FailingBackend : public ListedBackend {
        public:
            FailingBackend()
                : ListedBackend({})
            {
            }
            QList<LoginCertificate> certificates(components::Cancellation&) override
            {
                // The exception's own text is not shown; the list gives a fixed sentence instead.
                throw std::runtime_error("store unreadable");
            }
        };
        setSignedLoginBackend(std::make_unique<FailingBackend>());
        TfmClientLogin dialog(caption, { softwareId, {}, QStringLiteral("http://127.0.0.1:1"), {} });
        dialog.show();
        waitForActivation(&dialog);
        auto* combo = child<QComboBox>(&dialog, "ComboBoxLoginByEDSCertificateID");
        QCOMPARE(combo->currentText(), QStringLiteral("При поиске сертификатов возникла ошибка :("));
        // The error entry is treated like the "nothing found" hint: it can be read but not chosen,
        // and it does not enable sign-in.
        QVERIFY(!combo->isEnabled());
        QVERIFY(!loginButton(&dialog)->isEnabled());
        dialog.close();
    }
};

HV_TEST_MAIN(TestClientLogin)
#include "tst_clientlogin.moc"
