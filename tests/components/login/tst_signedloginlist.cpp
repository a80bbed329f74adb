/*
 * Runs the sign-in dialog against a key store in a temporary folder and a scripted crypto service,
 * and checks what its certificate box then offers. Each test first writes the store folder and the
 * service port into the settings, then shows the dialog, which starts the search by itself. The
 * list is filled later from the event loop, so results are awaited rather than read straight after
 * showing. The tests cover a mixed list, a search stopped by the user and a store that is refused.
 */
#include "support/TestMain.h"

#include "components/common/WaitWindow.h"
#include "components/common/WorkerThread.h"
#include "components/login/ClientLoginFm.h"
#include "components/login/SignedLoginBackend.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/Settings.h"
#include "support/ModalDialogDriver.h"
#include "support/TempFolder.h"
#include "support/TestKeyStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace login;
using fakes::CryptoServiceReply;
using platform::Setting;
using platform::Settings;
using testsupport::CertificateSpec;
using testsupport::TestCa;
using testsupport::TestKey;
using testsupport::TestKeyStore;

namespace {

CryptoServiceReply oneServiceCertificate()
{
    return CryptoServiceReply::document(0x61, QStringLiteral("privateKeysEnumeration"),
        QStringLiteral(
            "<Certificates ValidAmount=\"1\"><Certificate><CertificateValidity>"
            "<NotBefore>2024-01-15T08:00:00Z</NotBefore><NotAfter>2025-01-15T08:00:00Z</NotAfter>"
            "</CertificateValidity><Subject><A Oid=\"2.5.4.3\">Петров</A></Subject>"
            "<Issuer><A Oid=\"2.5.4.3\">УЦ Биржи</A></Issuer>"
            "<Extensions><A Oid=\"2.5.29.14\">02CD</A></Extensions></Certificate></Certificates>"));
}

} // namespace

// The sign-in dialog's certificate method over the signing component: the containers of the
// configured key store that carry a certificate, then the crypto service's certificates.
class TestSignedLoginList : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, failed ones included. The backend and the
    // settings are shared by the whole process, so a folder or port left behind would steer the
    // next test's search.
    void cleanup()
    {
        setSignedLoginBackend(nullptr);
        Settings::resetToDefaults();
    }

    void dialogListsKeyStoreAndService()
    {
        testsupport::TempFolder temp;
        TestKeyStore store(temp.filePath(QStringLiteral("keys")));
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        const TestCa ca(QStringLiteral("УЦ Биржи"));
        const auto certificate = ca.issue(CertificateSpec::named(QStringLiteral("Иванов")));
        store.addContainer(QStringLiteral("p75"), QStringLiteral("broker"), &key, &certificate);
        // This container has a key but no certificate. It is there to be left out: if it were
        // listed, the count below would be 3 instead of 2.
        store.addContainer(QStringLiteral("p75"), QStringLiteral("keyOnly"), &key);
        fakes::FakeCryptoService service;
        service.start();
        service.script(oneServiceCertificate());
        Settings::set(Setting::KeyStoreFolder, store.folder());
        Settings::set(Setting::CryptoServicePort, service.port());
        Settings::set(Setting::OutsideCryptoLibrary, QString());

        TfmClientLogin dialog(QStringLiteral("Кварис"), { {}, {}, QStringLiteral("http://127.0.0.1:1"), {} });
        dialog.show();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxLoginByEDSCertificateID"));
        QVERIFY(combo);
        // The macro keeps the event loop running while it waits, which lets the search deliver its
        // result. The two entries are the container with a certificate and the service's
        // certificate, in that order.
        QTRY_COMPARE(combo->count(), 2);
        QVERIFY(combo->isEnabled());
        QCOMPARE(combo->itemText(0), QStringLiteral("broker")); // the container's own name
        // Subject, validity and issuer make up the label. The dates are turned to day-first form
        // without the time: 2024-01-15T08:00:00Z becomes 15.01.2024.
        QCOMPARE(combo->itemText(1), QStringLiteral("Петров на период с 15.01.2024 по 15.01.2025 УЦ Биржи"));

        // The crypto service's certificate asks for its password, the container's does not.
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("EditLoginByEDSCertificatePassword"));
        // Index 1 is chosen first so that the later return to 0 is a real change of selection. The
        // field must then be hidden again, not merely still hidden from the start.
        combo->setCurrentIndex(1);
        QVERIFY(!password->isHidden());
        combo->setCurrentIndex(0);
        QVERIFY(password->isHidden());
        dialog.close();
    }

    // The search runs off the user-interface thread: while the crypto service does not answer, the
    // wait window shows, and its "Прервать" ends the search at once; nothing was found then.
    void stalledServiceCanBeStopped()
    {
        testsupport::TempFolder temp;
        fakes::FakeCryptoService service;
        service.script(fakes::CryptoServiceReply::silence());
        service.start();
        // This test puts nothing at that path, so the silent service is what keeps the search
        // waiting.
        Settings::set(Setting::KeyStoreFolder, temp.filePath(QStringLiteral("none")));
        Settings::set(Setting::CryptoServicePort, service.port());
        Settings::set(Setting::OutsideCryptoLibrary, QString());

        // The wait window runs its own loop; it is driven from there.
        auto stop = testsupport::ModalDialogDriver::of<components::WaitWindow>(
            QStringLiteral("fmCertificateSearch"), [&service](components::WaitWindow* wait) {
                // Stopping is tried once the request has reached the service, so the click
                // interrupts a search that is really waiting for an answer.
                QVERIFY(service.requests().waitForCount(1));
                QCOMPARE(wait->findChild<QLabel*>(QStringLiteral("lbBackgroundMessage"))->text(),
                    QStringLiteral("Подождите, мы выбираем подходящие сертификаты..."));
                QTest::mouseClick(
                    wait->findChild<QPushButton*>(QStringLiteral("ButtonStop")), Qt::LeftButton);
            });
        TfmClientLogin dialog(QStringLiteral("Кварис"), { {}, {}, QStringLiteral("http://127.0.0.1:1"), {} });
        dialog.show();
        QTRY_VERIFY(stop.done());
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxLoginByEDSCertificateID"));
        QTRY_COMPARE(combo->currentText(),
            QStringLiteral("Запустите криптосервис или вставьте НКИ в USB-порт компьютера --> Обновить "));
        QTRY_COMPARE(components::liveWorkerCount(), 0); // the worker's wait ended with the stop
        dialog.close();
    }

    // A key store open to other users lists nothing; the dialog shows its failure text.
    void refusedKeyStore()
    {
        testsupport::TempFolder temp;
        TestKeyStore store(temp.filePath(QStringLiteral("keys")));
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        store.setMode({}, 0777);
        Settings::set(Setting::KeyStoreFolder, store.folder());
        Settings::set(Setting::CryptoServicePort, 1);

        TfmClientLogin dialog(QStringLiteral("Кварис"), { {}, {}, QStringLiteral("http://127.0.0.1:1"), {} });
        dialog.show();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxLoginByEDSCertificateID"));
        QTRY_COMPARE(combo->currentText(), QStringLiteral("При поиске сертификатов возникла ошибка :("));
        // The failure text stands in the box itself, so the box is disabled to keep it from being
        // used as a certificate.
        QVERIFY(!combo->isEnabled());
        dialog.close();
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
HV_TEST_MAIN(TestSignedLoginList)
#include "tst_signedloginlist.moc"
