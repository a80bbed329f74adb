/*
 * Signs through a component that asks for a certificate and a password in modal dialogs, working
 * on a key store written to a temporary folder. SignBuffer opens those dialogs while it runs, so a
 * test first fills the store, then installs the drivers that will answer, and only then signs.
 * Successful signatures are verified over the signed bytes and, where several certificates are in
 * play, traced back to the one chosen. One numbering ties everything together: position i in the
 * owners, the issued certificates and the combo box means container key(i+1) with password
 * pin(i+1).
 */
#include "support/TestMain.h"

#include "components/signature/SignatureError.h"
#include "components/signature/SignerDialogs.h"
#include "components/signature/TSignED.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/Settings.h"
#include "platform/crypto/SignatureVerification.h"
#include "support/LoopbackServer.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/ShownText.h"
#include "support/TempFolder.h"
#include "support/TestKeyStore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace signature;
using platform::Setting;
using platform::Settings;
using testsupport::CertificateSpec;
using testsupport::ModalDialogDriver;
using testsupport::named;
using testsupport::TestCa;
using testsupport::TestCertificate;
using testsupport::TestKey;
using testsupport::TestKeyStore;

namespace {

// Signed and later handed to verifyDetachedSignature. A detached signature does not carry its
// content, so both steps must use these same bytes.
const QByteArray kContent("<bid lot=\"12\">100</bid>");

} // namespace

// Qt Test runs init and cleanup around each data row, so a row starts with default settings, an
// empty folder and no issued certificates.
class TestSignerChoice : public QObject {
    Q_OBJECT

    testsupport::TempFolder* m_temp = nullptr;
    // Created once with the test object and not rebuilt by init, so certificates of all rows come
    // from the same issuer.
    TestCa m_ca { QStringLiteral("УЦ Биржи") };
    // Kept so that a test can compare a signer with the exact certificate issued. addCertificates
    // appends, so init must clear the list, or index 0 would still mean a certificate of an
    // earlier row.
    QList<TestCertificate> m_certificates;

    // Built from m_temp at each call, so it may be used only between init and cleanup. The writer
    // of the store and the KeyStore that reads it both take the path from here and so meet in the
    // same folder.
    QString storeFolder() const { return m_temp->filePath(QStringLiteral("keys")); }

    // Containers "p75/key1" … with certificates for the names given, each key protected by "pin<n>",
    // and `bare` containers "p75/bare1" … that hold a key without a certificate.
    void addCertificates(const QStringList& owners, int bare = 0)
    {
        // With no owners and no bare containers the provider is still added, which gives a store
        // that has a provider but nothing to choose from.
        TestKeyStore store(storeFolder());
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        for (int i = 0; i < owners.size(); ++i) {
            const TestKey key = TestKey::generate();
            // The address of the last element is taken afresh in each pass, because the next
            // append may move the list's elements.
            m_certificates.append(m_ca.issue(CertificateSpec::named(owners[i]), key));
            store.addContainer(QStringLiteral("p75"), QStringLiteral("key%1").arg(i + 1), &key,
                &m_certificates.last(), QStringLiteral("pin%1").arg(i + 1).toLatin1());
        }
        for (int i = 0; i < bare; ++i) {
            // No certificate and no PIN are passed here, so the container has a key but nothing
            // that could be offered for signing.
            const TestKey key = TestKey::generate();
            store.addContainer(QStringLiteral("p75"), QStringLiteral("bare%1").arg(i + 1), &key);
        }
    }

    // Answers the password dialog with the text, or cancels it; records its caption.
    static ModalDialogDriver passwordDriver(const QString& password, bool ok, QString* caption)
    {
        // The lambda runs after this function has returned, so it captures by value. Only the
        // caption pointer refers outside: its string must still exist when the dialog opens.
        return ModalDialogDriver::of<TEnterPasswordForm>(
            QStringLiteral("EnterPasswordForm"), [=](TEnterPasswordForm* form) {
                *caption = form->windowTitle();
                QCOMPARE(named<QLineEdit>(*form, "edtPassword")->echoMode(), QLineEdit::Password);
                // The password is typed even when the dialog is about to be cancelled. That lets
                // choice() show that a typed but cancelled password is not kept by the component.
                QTest::keyClicks(named<QLineEdit>(*form, "edtPassword"), password);
                QTest::mouseClick(
                    ok ? named<QPushButton>(*form, "btnOk") : named<QPushButton>(*form, "btnCancel"),
                    Qt::LeftButton);
            });
    }

private slots:
    void init()
    {
        // Settings are shared state, so they are reset before the row sets its own. The closed
        // port keeps a crypto service out of play and leaves the folder as the source of
        // certificates.
        Settings::resetToDefaults();
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        Settings::set(Setting::OutsideCryptoLibrary, QString());
        m_temp = new testsupport::TempFolder;
        m_certificates.clear();
    }

    void cleanup()
    {
        // Runs after the test function has returned, when its component and signing core are
        // already destroyed, so nothing local to the test still uses the folder deleted here. The
        // pointer is not reset, as init assigns a new one before the next row.
        HV_VERIFY_NO_WINDOWS_LEFT();
        delete m_temp;
    }

    // The usable certificates decide: one is taken without asking, several are offered in list
    // order; the chosen one signs once its password is given.
    void choice_data()
    {
        // In these rows signs is true exactly when both dialogs are confirmed. It is written out
        // rather than computed, so each row states its expected result.
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<int>("pick"); // -1: no choice dialog
        QTest::addColumn<bool>("chooseOk");
        QTest::addColumn<bool>("passwordOk");
        QTest::addColumn<bool>("signs");
        QTest::addColumn<int>("bare"); // containers without a certificate: never offered
        QTest::newRow("one certificate") << QStringList { "Иванов" } << -1 << true << true << true << 0;
        QTest::newRow("one certificate among containers without one")
            << QStringList { "Иванов" } << -1 << true << true << true << 2;
        // Pick 1 leads to key2 and pin2. The bare container makes four containers in the store,
        // yet only three entries may be offered.
        QTest::newRow("several, the second chosen")
            << QStringList { "Иванов", "Петров", "Сидоров" } << 1 << true << true << true << 1;
        // No password driver is installed when the choice is cancelled, so the passwordOk value of
        // this row has no effect.
        QTest::newRow("several, the choice cancelled")
            << QStringList { "Иванов", "Петров" } << 0 << false << true << false << 0;
        // The hint shows a certificate's name as it stands, markup and all.
        QTest::newRow("a name with markup, chosen") << QStringList { "<b>Иванов</b><img src=a height=2000>",
            "Петров" } << 0 << true << true << true << 0;
        QTest::newRow("one certificate, the password cancelled")
            << QStringList { "Иванов" } << -1 << true << false << false << 0;
    }

    void choice()
    {
        QFETCH(QStringList, owners);
        QFETCH(int, pick);
        QFETCH(bool, chooseOk);
        QFETCH(bool, passwordOk);
        QFETCH(bool, signs);
        QFETCH(int, bare);
        addCertificates(owners, bare);
        // The component holds a plain pointer to the core. Declaring the core first makes it
        // outlive the component, since locals are destroyed in reverse order.
        TSimpleSignVerify core { platform::crypto::KeyStore(storeFolder()) };
        TSignED component;
        component.setObjectName(QStringLiteral("SignED"));
        component.SimpleSignVerify = &core;

        // Stays empty when pick is -1: a single usable certificate must be taken without a choice
        // dialog, and none is prepared for here.
        std::optional<ModalDialogDriver> chooser;
        QStringList offered;
        if (pick >= 0)
            chooser.emplace(ModalDialogDriver::of<TChooseSignerForm>(
                QStringLiteral("ChooseSignerForm"), [&](TChooseSignerForm* form) {
                    // A failed check in this callback leaves the callback only, not the test
                    // function. The entries are therefore just collected here and compared after
                    // SignBuffer has returned.
                    QCOMPARE(form->windowTitle(), QStringLiteral("Выберите сертификат для подписи:"));
                    for (int i = 0; i < named<QComboBox>(*form, "edtCertName")->count(); ++i)
                        offered.append(named<QComboBox>(*form, "edtCertName")->itemText(i));
                    QVERIFY(!named<QPushButton>(*form, "btnChoose")->isEnabled()); // nothing chosen yet
                    named<QComboBox>(*form, "edtCertName")->setCurrentIndex(pick);
                    QVERIFY(named<QPushButton>(*form, "btnChoose")->isEnabled());
                    // Compares the tooltip as displayed, not its source text. For the name with
                    // markup the two agree only if the tags show up as literal characters.
                    QCOMPARE(testsupport::shownToolTip(named<QComboBox>(*form, "edtCertName")->toolTip()),
                        named<QComboBox>(*form, "edtCertName")->currentText());
                    QTest::mouseClick(chooseOk ? named<QPushButton>(*form, "btnChoose")
                                               : named<QPushButton>(*form, "btnCancel"),
                        Qt::LeftButton);
                }));
        // A pick of -1 becomes 0, the only certificate, so the password is pin1. A pick of 1 stays
        // 1 and gives pin2.
        const int chosen = std::max(pick, 0);
        const QString pin = QStringLiteral("pin%1").arg(chosen + 1);
        std::optional<ModalDialogDriver> password;
        QString caption;
        if (chooseOk)
            password.emplace(passwordDriver(pin, passwordOk, &caption));

        // A non-empty start value tells a buffer that was left alone from one that was cleared,
        // which an empty array could not.
        QByteArray signature("left over");
        TCertInfo record;
        const bool result = component.SignBuffer(kContent, signature, record, QDateTime());

        QCOMPARE(result, signs);
        // A driver that is not done means its dialog was never answered, so this also proves that
        // the dialog appeared.
        if (chooser)
            QVERIFY(chooser->done());
        if (password)
            QVERIFY(password->done());
        if (pick >= 0) {
            // The equal size shows that bare containers were left out, and the comparison by
            // position shows the list order. An entry may hold more than the name, hence contains.
            QCOMPARE(offered.size(), owners.size());
            for (int i = 0; i < owners.size(); ++i)
                QVERIFY2(offered[i].contains(owners[i]), qPrintable(offered[i]));
        }
        // After a cancelled choice no password was asked for, so there is no caption or container
        // to compare.
        if (!chooseOk)
            return;
        const QString container = QStringLiteral("key%1").arg(chosen + 1);
        QCOMPARE(component.ContainerNameAsContId(), component.heldContainer()->ContainerName);
        // The identifier may carry a prefix before the container name, so only its end is
        // compared, for example with key2 when chosen is 1.
        QVERIFY(component.ContainerNameAsContId().endsWith(container));
        QCOMPARE(caption,
            QStringLiteral("Введите пароль для доступа к контейнеру \"%1\"")
                .arg(component.ContainerNameAsContId()));
        if (!signs) {
            QCOMPARE(signature, QByteArray("left over")); // nothing was signed
            QVERIFY(component.Password.isEmpty());
            return;
        }
        // The accepted password stays in the component; silent mode needs it to sign again without
        // a dialog.
        QCOMPARE(component.Password, pin);
        const auto verified = platform::crypto::verifyDetachedSignature(signature, kContent);
        // Comparing the whole encoded certificate proves which key signed, something a successful
        // verification alone would not tell.
        QCOMPARE(verified.signer.encoded(), m_certificates[chosen].der());
        QCOMPARE(record.CertRawData(), m_certificates[chosen].der());
    }

    void noUsableCertificate_data()
    {
        QTest::addColumn<int>("bare");
        QTest::newRow("no container") << 0;
        QTest::newRow("only containers without a certificate") << 2;
    }

    void noUsableCertificate()
    {
        QFETCH(int, bare);
        addCertificates({}, bare);
        TSimpleSignVerify core { platform::crypto::KeyStore(storeFolder()) };
        TSignED component;
        component.SimpleSignVerify = &core;
        QByteArray signature;
        TCertInfo record;
        // No driver is installed, because the refusal has to come before any dialog. QFAIL returns
        // from the test, so a signature made by mistake cannot reach the checks below.
        try {
            component.SignBuffer(kContent, signature, record, QDateTime());
            QFAIL("signed without a certificate");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(),
                QStringLiteral(
                    "Нет ни одного подходящего сертификата.\r\nЕсли у вас есть носитель ключевой "
                    "информации, вставьте его в USB-порт компьютера.\r\nЕсли носителя нет, убедитесь, "
                    "что CryptoService запущен и повторите операцию"));
        }
        QVERIFY(signature.isEmpty());
    }

    // The seconds spent in the dialogs move the signing time on; a null time stays null (now).
    void signingTime_data()
    {
        QTest::addColumn<QDateTime>("given");
        QTest::addColumn<int>("seconds");
        // 75 ticks take 10:00:00 to 10:01:15, so the carry into minutes is covered as well.
        QTest::newRow("75 seconds in the dialog")
            << QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0), Qt::UTC) << 75;
        QTest::newRow("no signing time") << QDateTime() << 0;
    }

    void signingTime()
    {
        QFETCH(QDateTime, given);
        QFETCH(int, seconds);
        addCertificates({ QStringLiteral("Иванов") });
        TSimpleSignVerify core { platform::crypto::KeyStore(storeFolder()) };
        TSignED component;
        component.SimpleSignVerify = &core;
        bool timerRan = false;
        auto driver = ModalDialogDriver::of<TEnterPasswordForm>(
            QStringLiteral("EnterPasswordForm"), [&](TEnterPasswordForm* form) {
                // The timer is a child of the component while the password dialog is open. It is
                // found even without a signing time, but then it must not be running.
                auto* timer = component.findChild<QTimer*>(QStringLiteral("SigningTimer"));
                QVERIFY(timer);
                timerRan = timer->isActive();
                QCOMPARE(timer->interval(), 1000);
                // Fires the timeout signal directly, once per second to be simulated, so the test
                // need not wait for 75 real seconds.
                for (int i = 0; i < seconds; ++i)
                    QMetaObject::invokeMethod(timer, "timeout");
                named<QLineEdit>(*form, "edtPassword")->setText(QStringLiteral("pin1"));
                QTest::mouseClick(named<QPushButton>(*form, "btnOk"), Qt::LeftButton);
            });
        // The margin of a second is needed because a signing time holds whole seconds: signed at
        // 10:00:00.7 it reads 10:00:00, which is earlier than the moment noted here.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QByteArray signature;
        TCertInfo record;
        QVERIFY(component.SignBuffer(kContent, signature, record, given));
        QVERIFY(driver.done());
        QCOMPARE(timerRan, !given.isNull());
        QVERIFY(!component.findChild<QTimer*>(QStringLiteral("SigningTimer"))); // freed
        const QDateTime signedAt = platform::crypto::verifyDetachedSignature(signature, kContent).signingTime;
        if (given.isNull())
            QVERIFY(signedAt >= before && signedAt <= QDateTime::currentDateTimeUtc().addSecs(1));
        else
            QCOMPARE(signedAt, given.addSecs(seconds));
    }

    // Silent mode asks nothing: the held record and the last password sign again; a blank name is
    // refused.
    void silentMode()
    {
        addCertificates({ QStringLiteral("Иванов"), QStringLiteral("Петров") });
        TSimpleSignVerify core { platform::crypto::KeyStore(storeFolder()) };
        TSignED component;
        component.SimpleSignVerify = &core;
        {
            // Both drivers end with this block, so nothing is left to answer a dialog once silent
            // mode is on. The second certificate is picked so that falling back to the first would
            // be noticed below.
            auto chooser = ModalDialogDriver::of<TChooseSignerForm>(
                QStringLiteral("ChooseSignerForm"), [](TChooseSignerForm* form) {
                    named<QComboBox>(*form, "edtCertName")->setCurrentIndex(1);
                    QTest::mouseClick(named<QPushButton>(*form, "btnChoose"), Qt::LeftButton);
                });
            QString caption;
            auto password = passwordDriver(QStringLiteral("pin2"), true, &caption);
            QByteArray signature;
            TCertInfo record;
            QVERIFY(component.SignBuffer(kContent, signature, record, QDateTime()));
        }
        component.SilentMode = true;
        QByteArray signature;
        TCertInfo record;
        // The content differs from the first call, so a signature carried over from there could
        // not verify.
        QVERIFY(component.SignBuffer("again", signature, record, QDateTime()));
        QCOMPARE(platform::crypto::verifyDetachedSignature(signature, "again").signer.encoded(),
            m_certificates[1].der());

        // A name of spaces counts as missing just like an empty one, even though the component has
        // signed successfully before.
        for (const QString& blank : { QString(), QStringLiteral("   ") }) {
            component.setContainerNameAsContId(blank);
            try {
                component.SignBuffer(kContent, signature, record, QDateTime());
                QFAIL("signed without a container name");
            } catch (const ESignatureError& error) {
                QCOMPARE(error.message(), QStringLiteral("Не задано имя контейнера."));
            }
        }
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("withCore");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("buffer without signing core")
            << false << false << "SignED: Не заданно свойство SimpleSignVerify ";
        QTest::newRow("file without signing core")
            << false << true << "SignED: Не заданно свойство SimpleSignVerify ";
        QTest::newRow("file that cannot be opened")
            << true << true << "Выполнение операции невозможно, т.к. файл %1 используется другим процессом.";
    }

    void refusals()
    {
        QFETCH(bool, withCore);
        QFETCH(bool, file);
        QFETCH(QString, message);
        // A usable certificate is present, so the refusal can only come from the missing core or
        // the missing file.
        addCertificates({ QStringLiteral("Иванов") });
        TSimpleSignVerify core { platform::crypto::KeyStore(storeFolder()) };
        TSignED component;
        component.setObjectName(QStringLiteral("SignED"));
        component.SimpleSignVerify = withCore ? &core : nullptr;
        const QString missing = m_temp->filePath(QStringLiteral("missing.xml"));
        QByteArray signature;
        TCertInfo record;
        try {
            if (file)
                component.SignFile(missing, signature, record, QDateTime());
            else
                component.SignBuffer(kContent, signature, record, QDateTime());
            QFAIL("no error");
        } catch (const ESignatureError& error) {
            // Only the file message has a place for the path. QString::arg warns when a text has
            // no marker, so the other messages are compared as they are.
            QCOMPARE(error.message(), message.contains(QLatin1String("%1")) ? message.arg(missing) : message);
        }
    }

    void about()
    {
        TSignED component;
        const QString text = component.About();
        QVERIFY(!text.isEmpty());
        // The setter accepts a value but must leave the text unchanged.
        component.setAbout(QStringLiteral("другой"));
        QCOMPARE(component.About(), text);
    }
};

HV_TEST_MAIN(TestSignerChoice)
#include "tst_signerchoice.moc"
