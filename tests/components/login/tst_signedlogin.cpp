/*
 * Drives certificate sign-in end to end: a lambda operates the modal dialog while
 * TClientLogin::Execute() blocks, and local fakes stand in for the exchange, the crypto service
 * and the card reader. Tests write a key store or start a fake, point Settings at it, start the
 * exchange, then run Execute() and compare the session it returns with what the exchange received.
 * init() first sets up the settings and temporary folder that makeStore() writes into, and
 * cleanup() undoes both. Two tests bypass the dialog: exchangeRefusesTamperedText() calls the
 * exchange's signature check directly, and quitDuringSignedSignIn() runs a separate program.
 */
#include "support/TestMain.h"

#include "LoginDialogDriver.h"
#include "components/common/WorkerThread.h"
#include "components/login/ClientLogin.h"
#include "components/login/ClientLoginFm.h"
#include "components/login/SignedLoginBackend.h"
#include "components/signature/zkrSSVCore.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/SignatureCheck.h"
#include "fakes/idcard/FakeCardReader.h"
#include "platform/Cp1251.h"
#include "platform/DelphiDateTime.h"
#include "platform/Settings.h"
#include "support/LoopbackServer.h"
#include "support/MessageBoxScript.h"
#include "support/ModalDialogDriver.h"
#include "support/TempFolder.h"
#include "support/TestCms.h"
#include "support/TestKeyStore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>

using namespace login;
using fakeexchange::FakeExchange;
using fakeexchange::Scenario;
using fakes::CryptoServiceReply;
using platform::Setting;
using platform::Settings;
using testsupport::CertificateSpec;
using testsupport::ModalDialogDriver;
using testsupport::TestCa;
using testsupport::TestCertificate;
using testsupport::TestKey;
using testsupport::TestKeyStore;

using logintest::onDialog;

namespace {

const QString kService = QStringLiteral("ILoginSRV");
// Has to equal the temporary key the login.json scenario hands out, since byKeyStoreContainer()
// verifies the sent signature over exactly these bytes. exchangeRefusesTamperedText() uses it the
// other way round, as a text that was not signed.
const QByteArray kTempKey = "5F2A9C1E-TEMP-KEY";

// The tests call this after exchange.start(), so that the port is the one the server listens on.
QString baseOf(FakeExchange& exchange)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(exchange.port());
}

// The list is filled some time after the dialog opens, so callers poll its current text with QTRY
// macros instead of reading it once.
QComboBox* certificates(TfmClientLogin* dialog)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("ComboBoxLoginByEDSCertificateID"));
}

void clickLogin(TfmClientLogin* dialog)
{
    // A real mouse event, not a direct call: a disabled button ignores it, so the click also
    // depends on the dialog having enabled the button.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonLogin")), Qt::LeftButton);
}

// Whether a detached signature verifies over exactly `content`, and its signing time.
bool verifies(const QByteArray& der, const QByteArray& content, QDateTime& signingTime)
{
    // d2i_CMS_ContentInfo() moves the pointer it is given past the bytes it parsed, hence a
    // separate variable. Bytes that do not parse give null, and the function then returns with
    // signingTime untouched.
    const auto* data = reinterpret_cast<const unsigned char*>(der.constData());
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        d2i_CMS_ContentInfo(nullptr, &data, der.size()), &CMS_ContentInfo_free);
    if (!cms)
        return false;
    // The BIO reads straight from the buffer of `content` without copying it, so `content` has to
    // outlive it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(content.constData(), static_cast<int>(content.size())), &BIO_free);
    // No certificates are passed in, so the signer's own has to be inside the message. CMS_BINARY
    // keeps line ends from being translated before hashing, and CMS_NO_SIGNER_CERT_VERIFY skips
    // the certificate chain, which is why no store is needed: this answers only whether the
    // signature matches the content.
    const bool ok = CMS_verify(cms.get(), nullptr, nullptr, bio.get(), nullptr,
                        CMS_DETACHED | CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY)
        == 1;
    // A failed verification leaves entries in OpenSSL's per-thread error queue, where a later
    // OpenSSL call in the same thread could take them for its own.
    ERR_clear_error();
    // The signing time comes from the first signer's signed attributes and is read whether or not
    // the verification succeeded, so the caller must look at the returned bool before relying on
    // it.
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
    const ASN1_TYPE* time = X509_ATTRIBUTE_get0_type(
        CMS_signed_get_attr(signer, CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1)), 0);
    struct tm fields { };
    ASN1_TIME_to_tm(time->value.utctime, &fields);
    // struct tm counts years from 1900 and months from 0: 17 December 2026 arrives as 126, 11, 17.
    // The fields are in UTC and are labelled so, without conversion.
    signingTime = QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC);
    return ok;
}

} // namespace

// Sign-in by certificate through the real dialog, the signing component and the fake exchange.
class TestSignedLogin : public QObject {
    Q_OBJECT

    testsupport::TempFolder* m_temp = nullptr;
    // One authority for the whole test object, shared by its tests. A certificate is acceptable to
    // the exchange only where a test passes this authority's certificate on as the one to trust; a
    // second TestCa plays the foreign authority.
    TestCa m_ca { QStringLiteral("УЦ Биржи") };

    // Writes a store with one provider of type 75 and one container, "broker", and makes it the
    // configured key store. An empty `pin` leaves the key unencrypted, so the dialog asks for
    // none. Needs the m_temp that init() creates.
    void makeStore(
        const QByteArray& pin, const QDateTime& notAfter = QDateTime::currentDateTimeUtc().addDays(30))
    {
        TestKeyStore store(m_temp->filePath(QStringLiteral("keys")));
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("Брокер"));
        // The validity period is 30 days long and ends at notAfter. The default runs from now to
        // 30 days ahead; a notAfter of yesterday gives a period from 31 days ago to one day ago,
        // which is expired but otherwise well formed.
        wanted.notBefore = notAfter.addDays(-30);
        wanted.notAfter = notAfter;
        const auto certificate = m_ca.issue(wanted, key);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("broker"), &key, &certificate, pin);
        Settings::set(Setting::KeyStoreFolder, store.folder());
    }

    // Puts a ready-made reply ahead of those the scenario already holds for this method. The reply
    // does not depend on the signature, so a test using it has to examine the signature itself;
    // tests about the exchange's own verdict call trustSigners() instead.
    static void grant(FakeExchange& exchange)
    {
        exchange.scenario().prependReply(kService, QStringLiteral("LoginByElectronicSignature"),
            QJsonObject { { "out",
                QJsonObject { { "AuthorizedUserData",
                    QJsonObject { { "SessionKey", "EDS-KEY" }, { "IDTrader", 8 }, { "IDFirm", 9 },
                        { "IDRole", 4 } } } } } });
    }

private slots:
    void init()
    {
        // Has to come first, because it would undo the two settings below.
        Settings::resetToDefaults();
        // Nothing listens on this port, so a crypto service running on the machine cannot add its
        // certificates to the list. Tests that need the service overwrite the port with that of
        // their fake.
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        Settings::set(Setting::OutsideCryptoLibrary, QString());
        m_temp = new testsupport::TempFolder;
    }

    // Qt Test runs this after a failed test too, so settings that name a deleted folder or a
    // stopped fake do not reach the next test.
    void cleanup()
    {
        setSignedLoginBackend(nullptr);
        delete m_temp;
        Settings::resetToDefaults();
    }

    // The container's key signs the temporary key at the server's time; the exchange receives
    // "75!!!" and the Base64 of a detached signature over exactly the key's bytes.
    void byKeyStoreContainer()
    {
        makeStore({});
        FakeExchange exchange(Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/login.json")));
        exchange.start();
        grant(exchange);
        TClientLogin login;
        login.setCaption(QStringLiteral("Кварис"));
        login.setSoftwareID(QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}"));
        login.setLoginURL(baseOf(exchange));
        // Must be set up before Execute(), which does not return until the dialog closes. A failed
        // check inside the lambda leaves only the lambda, so the test also asks driver.done()
        // afterwards.
        auto driver = onDialog([](TfmClientLogin* dialog) {
            // The container's own name; an unencrypted key asks for no PIN.
            QTRY_COMPARE(certificates(dialog)->currentText(), QStringLiteral("broker"));
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("EditLoginByEDSCertificatePassword"))
                        ->isHidden());
            clickLogin(dialog);
        });
        QVERIFY(login.Execute());
        QVERIFY(driver.done());
        QCOMPARE(login.SessionKey(), QStringLiteral("EDS-KEY"));
        QCOMPARE(login.Role(), 4);

        const QString sent = exchange.sentLoginSignature();
        QVERIFY2(sent.startsWith(QStringLiteral("75!!!")), qPrintable(sent));
        QDateTime signingTime;
        // mid(5) drops "75!!!": two digits of provider type and three exclamation marks. What
        // remains is the Base64 of the DER signature.
        QVERIFY(verifies(QByteArray::fromBase64(sent.mid(5).toLatin1()), kTempKey, signingTime));
        // A Delphi date counts days from 30 December 1899, with the time of day as the fraction:
        // 46373.5 is noon on 17 December 2026. It has to agree with the server time in login.json.
        // The date and time are then relabelled as UTC, not converted, so the machine's time zone
        // does not affect the comparison.
        const QDateTime server = platform::fromDelphiDateTime(46373.5);
        QCOMPARE(signingTime, QDateTime(server.date(), server.time(), Qt::UTC));
    }

    // A container whose key is encrypted asks for its PIN once chosen; the right PIN signs in, a
    // wrong one is refused with the platform's text and the dialog stays open for another try.
    void pinEncryptedContainer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: signed in
        QTest::newRow("right PIN") << QStringLiteral("пин 1234") << QString();
        // The outer blanks have to be dropped before the key is opened, while the one inside the
        // PIN belongs to it.
        QTest::newRow("right PIN, blanks around") << QStringLiteral(" пин 1234 ") << QString();
        QTest::newRow("wrong PIN") << QStringLiteral("пин 4321")
                                   << QStringLiteral("Смарт-карта недоступна - указан неверный PIN-код.");
    }

    void pinEncryptedContainer()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The key is encrypted under the PIN's CP1251 bytes. The Cyrillic letters make this
        // matter: their UTF-8 bytes differ, so the right PIN opens the key only if the sign-in
        // uses the same encoding.
        makeStore(platform::toCp1251(QStringLiteral("пин 1234")));
        FakeExchange exchange(Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/login.json")));
        exchange.start();
        grant(exchange);
        testsupport::MessageBoxScript boxes;
        // An answer is queued only for the row that expects a message box.
        if (!shown.isEmpty())
            boxes.answer(platform::MsgResult::Ok);
        TClientLogin login;
        login.setCaption(QStringLiteral("Кварис"));
        login.setSoftwareID(QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}"));
        login.setLoginURL(baseOf(exchange));
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            QTRY_COMPARE(certificates(dialog)->currentText(), QStringLiteral("broker"));
            auto* pin = dialog->findChild<QLineEdit*>(QStringLiteral("EditLoginByEDSCertificatePassword"));
            auto* button = dialog->findChild<QPushButton*>(QStringLiteral("ButtonLogin"));
            // These checks have to precede setText(): the button is disabled because the PIN is
            // still empty, and typing one enables it.
            QVERIFY(!pin->isHidden());
            QCOMPARE(dialog->focusWidget(), pin);
            QVERIFY(!button->isEnabled());
            pin->setText(typed);
            clickLogin(dialog);
            // A successful sign-in closes the dialog by itself, so there is nothing left to do
            // with it.
            if (shown.isEmpty())
                return;
            QTRY_COMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown().at(0).text, shown);
            QVERIFY(pin->text().isEmpty()); // cleared for another try
            // The dialog stays open after a refusal; without this, Execute() would go on waiting.
            dialog->reject();
        });
        QCOMPARE(login.Execute(), shown.isEmpty());
        QVERIFY(driver.done());
        // A wrong PIN fails before any signature exists, so the exchange must have received none;
        // with the right PIN it must have received one.
        QCOMPARE(exchange.sentLoginSignature().isEmpty(), !shown.isEmpty());
        if (shown.isEmpty())
            QCOMPARE(login.SessionKey(), QStringLiteral("EDS-KEY"));
    }

    void checkedByTheExchange_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("accepted") << true << false << QString();
        QTest::newRow("authority not trusted")
            << false << false << QStringLiteral("Сертификат подписи не доверен");
        // Issued by the accepted authority, so that expiry is the only flaw and the refusal cannot
        // be about trust.
        QTest::newRow("certificate expired")
            << true << true << QStringLiteral("Срок действия сертификата подписи истёк");
    }

    void checkedByTheExchange()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, expired);
        QFETCH(QString, refusal);
        makeStore({}, QDateTime::currentDateTimeUtc().addDays(expired ? -1 : 30));
        FakeExchange exchange(Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/login.json")));
        // The container's certificate always comes from m_ca. Handing the exchange a newly made
        // authority instead leaves that certificate without an accepted issuer. Here the session
        // key is granted by the exchange's check of the signature, not by a ready-made reply.
        exchange.scenario().trustSigners(
            trusted ? m_ca.certificate().pem() : TestCa(QStringLiteral("Чужой УЦ")).certificate().pem(),
            QStringLiteral("SIGNED-KEY"));
        exchange.start();
        testsupport::MessageBoxScript boxes;
        if (!refusal.isEmpty())
            boxes.answer(platform::MsgResult::Ok);
        TClientLogin login;
        login.setCaption(QStringLiteral("Кварис"));
        login.setSoftwareID(QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}"));
        login.setLoginURL(baseOf(exchange));
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            QTRY_COMPARE(certificates(dialog)->currentText(), QStringLiteral("broker"));
            clickLogin(dialog);
            if (refusal.isEmpty())
                return;
            QTRY_COMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown().at(0).text, refusal);
            dialog->reject();
        });
        QCOMPARE(login.Execute(), refusal.isEmpty());
        QVERIFY(driver.done());
        if (refusal.isEmpty())
            QCOMPARE(login.SessionKey(), QStringLiteral("SIGNED-KEY"));
    }

    void exchangeRefusesTamperedText_data()
    {
        QTest::addColumn<int>("providerType");
        QTest::newRow("key-store container") << 75;
        QTest::newRow("crypto service") << cryptoServiceProviderType;
        QTest::newRow("identity card") << 424;
    }

    // A signature over another text, made at another time, or that is no signature, is refused by
    // the exchange, whichever way the signature was encoded.
    void exchangeRefusesTamperedText()
    {
        QFETCH(int, providerType);
        // The same moment serves for signing and for checking, so the first check below sees no
        // time difference.
        const QDateTime at = QDateTime::currentDateTimeUtc();
        QByteArray signed_;
        if (providerType == 75) {
            makeStore({});
            signature::TSimpleSignVerify component;
            signature::TContainerInfo container;
            // The path is the provider's folder and the container's name as makeStore() wrote
            // them.
            component.GetContainerInfo(QStringLiteral("p75/broker"), container, 75);
            component.SignByCont(&container, {}, "OTHER-KEY", signed_, nullptr, at);
        } else {
            signed_ = testsupport::signDetachedCms(
                m_ca.issue(CertificateSpec::named(QStringLiteral("Петров"))), "OTHER-KEY", at);
            // The crypto service's signature travels as its Base64 text.
            if (providerType == cryptoServiceProviderType)
                signed_ = signed_.toBase64();
        }
        const QList<QByteArray> trusted { m_ca.certificate().pem() };
        // The signature is Base64-encoded here for all three kinds. For the crypto service it was
        // Base64 text already, so its payload is encoded twice and the exchange has to undo both
        // layers.
        const QString encoded
            = QString::number(providerType) + QStringLiteral("!!!") + QString::fromLatin1(signed_.toBase64());
        // An empty result means accepted. This comes first to show the signature is good, so that
        // each refusal below is due to the one thing changed there.
        QCOMPARE(fakeexchange::refusalOfSignature(QStringLiteral("OTHER-KEY"), encoded, trusted, at, 600),
            QString());
        QCOMPARE(fakeexchange::refusalOfSignature(QString::fromLatin1(kTempKey), encoded, trusted, at, 600),
            QStringLiteral("Подпись временного ключа неверна"));
        // An hour after signing, with text and signature unchanged.
        QCOMPARE(fakeexchange::refusalOfSignature(
                     QStringLiteral("OTHER-KEY"), encoded, trusted, at.addSecs(3600), 600),
            QStringLiteral("Время подписи расходится со временем сервера"));
        QCOMPARE(fakeexchange::refusalOfSignature(QStringLiteral("OTHER-KEY"),
                     QString::number(providerType) + QStringLiteral("!!!bm90IGNtcw=="), trusted, at, 600),
            QStringLiteral("Неверный формат подписи"));
    }

    // Cancelling while the card reader or the crypto service has not answered closes the dialog at
    // once and ends the worker's wait at once too (neither peer would answer for minutes); nothing
    // reaches the exchange.
    void cancelDuringSigning_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::newRow("identity card") << true;
        QTest::newRow("crypto-service certificate") << false;
    }

    void cancelDuringSigning()
    {
        QFETCH(bool, byCard);
        fakes::FakeCardReader reader;
        reader.answerWith(testsupport::HttpReply::neverAnswer());
        reader.start();
        const TestCertificate certificate = m_ca.issue(CertificateSpec::named(QStringLiteral("Петров")));
        fakes::FakeCryptoService service;
        service.hold(certificate, QStringLiteral("1234"));
        // Only signing stalls. The certificate listing is still answered, and both rows need it,
        // since the lambda first waits for the certificate to appear.
        service.stallSigning();
        service.start();
        Settings::set(Setting::CryptoServicePort, service.port());
        Settings::set(Setting::IdCardReaderUrl, reader.readerUrl());
        // A folder that was never created, so the list can hold no container and the service's
        // certificate is the one selected.
        Settings::set(Setting::KeyStoreFolder, m_temp->filePath(QStringLiteral("none")));
        FakeExchange exchange(Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/login.json")));
        exchange.start();
        TClientLogin login;
        login.setCaption(QStringLiteral("Кварис"));
        login.setSoftwareID(QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}"));
        login.setLoginURL(baseOf(exchange));
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            QTRY_VERIFY(certificates(dialog)->currentText().startsWith(QStringLiteral("Петров")));
            if (byCard) {
                QTest::mouseClick(
                    dialog->findChild<QRadioButton*>(QStringLiteral("RadioButtonLoginByIDCard")),
                    Qt::LeftButton);
                QTRY_COMPARE(dialog->loginMode(), lmIDCard);
            } else {
                dialog->findChild<QLineEdit*>(QStringLiteral("EditLoginByEDSCertificatePassword"))
                    ->setText(QStringLiteral("1234"));
            }
            clickLogin(dialog);
            // Waits until the peer has the signing request; cancelling earlier would not test the
            // wait for its answer. The card reader gets one request, while the service gets two,
            // the listing and then the signing.
            if (byCard)
                QVERIFY(reader.requests().waitForCount(1));
            else
                QVERIFY(service.requests().waitForCount(2));
            QVERIFY(dialog->isLoginInProcess());
            QTest::mouseClick(
                dialog->findChild<QPushButton*>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
        });
        QVERIFY(!login.Execute());
        QVERIFY(driver.done());
        // The worker may finish slightly after Execute() returns, hence the polling. QTRY_COMPARE
        // gives up after five seconds by default, far less than the peers would take.
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        QVERIFY(exchange.sentLoginSignature().isEmpty());
    }

    // Quitting while each kind of signed sign-in waits ends the wait and the worker's thread at
    // once, long before the peer's own limits, and delivers nothing (a process of its own per kind).
    void quitDuringSignedSignIn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("container, exchange silent") << QStringLiteral("container");
        QTest::newRow("crypto service silent") << QStringLiteral("service");
        QTest::newRow("card reader silent") << QStringLiteral("card");
    }

    void quitDuringSignedSignIn()
    {
        QFETCH(QString, kind);
        QProcess probe;
        // Qt prints its warnings to standard error; merging the channels brings them into the
        // output examined below.
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(HV_TEST_BIN_DIR "/signed_quit_probe"), { kind });
        // An upper bound against a hang. If it is exceeded the check fails, and the QProcess
        // destructor kills the probe.
        QVERIFY(probe.waitForFinished(60000));
        const QByteArray output = probe.readAll();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, output.constData());
        // Qt names QThread in its warning about a thread object destroyed while still running, so
        // a worker left behind shows here even if the exit code is 0.
        QVERIFY2(!output.contains("QThread"), output.constData());
    }

    // The crypto service and the identity card sign the temporary key themselves; the exchange
    // checks their signatures as it checks a container's and grants the session, or refuses with
    // its reason, which the dialog shows.
    void signedByServiceOrCard_data()
    {
        QTest::addColumn<bool>("byCard");
        // The test body compares this text literally; a misspelt flaw would run as a row without
        // one.
        QTest::addColumn<QString>("flaw");
        QTest::addColumn<QString>("shown"); // empty: signed in
        const QString wrongSignature = QStringLiteral("Подпись временного ключа неверна");
        const QString untrusted = QStringLiteral("Сертификат подписи не доверен");
        QTest::newRow("service") << false << QString() << QString();
        QTest::newRow("service, wrong key") << false << "wrong key" << wrongSignature;
        QTest::newRow("service, untrusted authority") << false << "untrusted" << untrusted;
        QTest::newRow("service, wrong password")
            << false << "wrong password" << fakes::FakeCryptoService::wrongPasswordText();
        QTest::newRow("card") << true << QString() << QString();
        QTest::newRow("card, wrong key") << true << "wrong key" << wrongSignature;
        QTest::newRow("card, untrusted authority") << true << "untrusted" << untrusted;
    }

    // Both fakes run in every row, because the certificate list comes from the crypto service even
    // when the card signs.
    void signedByServiceOrCard()
    {
        QFETCH(bool, byCard);
        QFETCH(QString, flaw);
        QFETCH(QString, shown);
        const TestCa foreign(QStringLiteral("Чужой УЦ"));
        // The same subject name either way; only the issuer differs, and the exchange is told to
        // accept m_ca alone.
        const TestCertificate certificate = (flaw == QLatin1String("untrusted") ? foreign : m_ca)
                                                .issue(CertificateSpec::named(QStringLiteral("Петров")));
        std::optional<TestCertificate> signingKeyOf;
        if (flaw == QLatin1String("wrong key")) {
            // The twin shares the certificate's name, issuer and serial number but has a key of
            // its own. A signature made with that key still points to the original certificate, so
            // the exchange finds an acceptable signer and must refuse because the signature does
            // not match, not for lack of trust.
            CertificateSpec twin = CertificateSpec::named(QStringLiteral("Петров"));
            twin.serial = certificate.serial();
            signingKeyOf = m_ca.issue(twin);
        }
        fakes::FakeCryptoService service;
        service.hold(certificate, QStringLiteral("1234"), signingKeyOf);
        service.start();
        fakes::FakeCardReader reader;
        reader.signAs(certificate, signingKeyOf);
        reader.start();
        Settings::set(Setting::CryptoServicePort, service.port());
        Settings::set(Setting::IdCardReaderUrl, reader.readerUrl());
        Settings::set(Setting::KeyStoreFolder, m_temp->filePath(QStringLiteral("none")));
        // The exchange hands out fresh temporary keys and its own present time.
        FakeExchange exchange(Scenario(QJsonObject { { "sessionKeys",
            QJsonObject {
                { "SIGNED-KEY", QJsonObject { { "trader", 8 }, { "firm", 9 }, { "role", 4 } } } } } }));
        exchange.scenario().trustSigners(m_ca.certificate().pem(), QStringLiteral("SIGNED-KEY"));
        exchange.start();
        testsupport::MessageBoxScript boxes;
        if (!shown.isEmpty())
            boxes.answer(platform::MsgResult::Ok);
        TClientLogin login;
        login.setCaption(QStringLiteral("Кварис"));
        login.setSoftwareID(QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}"));
        login.setLoginURL(baseOf(exchange));
        // The service holds the certificate under "1234", so "4321" makes it refuse to sign. The
        // card rows do not use the password.
        const QString password
            = flaw == QLatin1String("wrong password") ? QStringLiteral("4321") : QStringLiteral("1234");
        auto driver = onDialog([&](TfmClientLogin* dialog) {
            QTRY_VERIFY(certificates(dialog)->currentText().startsWith(QStringLiteral("Петров")));
            if (byCard) {
                QTest::mouseClick(
                    dialog->findChild<QRadioButton*>(QStringLiteral("RadioButtonLoginByIDCard")),
                    Qt::LeftButton);
                QCOMPARE(dialog->loginMode(), lmIDCard);
            } else {
                // Blanks are added on purpose: the request checked at the end must carry the
                // password without them.
                dialog->findChild<QLineEdit*>(QStringLiteral("EditLoginByEDSCertificatePassword"))
                    ->setText(QStringLiteral(" ") + password + QStringLiteral(" "));
            }
            clickLogin(dialog);
            if (shown.isEmpty())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 15000);
            QCOMPARE(boxes.shown().at(0).text, shown);
            dialog->reject();
        });
        QCOMPARE(login.Execute(), shown.isEmpty());
        QVERIFY(driver.done());
        if (shown.isEmpty()) {
            QCOMPARE(login.SessionKey(), QStringLiteral("SIGNED-KEY"));
            QCOMPARE(login.TraderID(), 8);
            QCOMPARE(login.Role(), 4);
        }
        // A wrong password stops the sign-in at the service, so nothing may reach the exchange.
        // The other flaws are for the exchange to find, so there the signature must have been
        // sent, prefixed with the type of its signer.
        if (flaw == QLatin1String("wrong password")) {
            QVERIFY(exchange.sentLoginSignature().isEmpty());
        } else {
            QVERIFY(exchange.sentLoginSignature().startsWith(
                byCard ? QStringLiteral("424!!!") : QStringLiteral("99999!!!")));
        }
        if (byCard) {
            QCOMPARE(reader.requests().count(), 1);
            QCOMPARE(service.requests().count(), 1); // the listing only
        } else {
            // The listing, then the signing request, which is therefore at index 1. It must name
            // the chosen certificate, directly followed by the trimmed password, and the card
            // reader must not have been contacted.
            QCOMPARE(service.requests().count(), 2);
            QVERIFY(service.requests().at(1).document.contains("<CertificateId>"
                + fakes::FakeCryptoService::certificateId(certificate).toLatin1()
                + "</CertificateId><Password>" + password.toLatin1() + "</Password>"));
            QCOMPARE(reader.requests().count(), 0);
        }
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, hence the
// line that follows.
HV_TEST_MAIN(TestSignedLogin)
#include "tst_signedlogin.moc"
