/*
 * Checks CodeSigning::extractVerified, which copies the payload out of a signed download only when
 * its signer chains to a certificate in the trust folder and may sign code. The table builds one
 * good file and many that differ from it in a single respect, and one slot runs them all. The
 * release CA is written to the trust folder once, before the tests; the stranger CA never is. Rows
 * share the download path and the cache folder, so an accepted payload must remove its own folder
 * before the next row looks for leftovers.
 */
#include "support/TestMain.h"

#include "fakes/download/SignedInstaller.h"
#include "platform/CodeSigning.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

#include <QDir>
#include <QFile>

using fakes::signerSpec;
using platform::CodeSigning;
using platform::CodeSigningError;
using testsupport::CertificateSpec;
using testsupport::KeyUsage;
using testsupport::TestCa;
using testsupport::TestCertificate;

namespace {

// 17 bytes of script and 70000 of filler make 70017, more than 64 KiB, so a copy that stopped
// after one 64 KiB block would fail the comparison.
const QByteArray Payload = QByteArrayLiteral("#!/bin/sh\nexit 0\n") + QByteArray(70000, 'x');

} // namespace

class TestCodeSigning : public QObject {
    Q_OBJECT
private:
    testsupport::TempFolder m_root;
    TestCa m_release { QStringLiteral("Release CA") };
    TestCa m_stranger { QStringLiteral("Stranger CA") };

    QString trustFolder() const { return m_root.filePath(QStringLiteral("trust")); }
    QString cacheFolder() const { return m_root.filePath(QStringLiteral("cache")); }

private slots:
    void initTestCase()
    {
        // PEM and DER files are both read.
        m_root.write(QStringLiteral("trust/release.pem"), m_release.certificate().pem());
        // No signer in the tests comes from this CA. It is a second trusted certificate beside the
        // release one, which must still be found.
        m_root.write(
            QStringLiteral("trust/unrelated.der"), TestCa(QStringLiteral("Unrelated")).certificate().der());
    }

    void acceptsOnlyTrustedCodeSigners_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("accepted");
        const TestCertificate signer = m_release.issue(signerSpec({ "codeSigning" }));
        const QByteArray good = fakes::signedInstaller(Payload, signer);
        QTest::newRow("code signer of the trusted CA") << good << true;

        // The intermediate isn't in the trust folder, so the chain to the release CA can be built
        // only from the certificate carried in the signature. The next row leaves it out and is
        // refused.
        const TestCa intermediate = m_release.intermediate(QStringLiteral("Release Signing CA"));
        QTest::newRow("through an intermediate carried in the signature") << fakes::signedInstaller(
            Payload, intermediate.issue(signerSpec({ "codeSigning" })), { intermediate.certificate() })
                                                                          << true;
        QTest::newRow("intermediate missing from the signature")
            << fakes::signedInstaller(Payload, intermediate.issue(signerSpec({ "codeSigning" }))) << false;

        // Byte 100 lies in the payload's filler, so 'x' (0x78) becomes 'y' (0x79). The length
        // stays the same and only the signed content differs.
        QByteArray tampered = good;
        tampered[100] = static_cast<char>(tampered[100] ^ 1);
        QTest::newRow("payload changed after signing") << tampered << false;
        QTest::newRow("byte added in front") << QByteArray("!" + good) << false;
        QTest::newRow("signature of other content")
            << fakes::withSignatureBlock(Payload, fakes::detachedSignature("other", signer)) << false;
        // The trailer is the last 12 bytes, and this changes its byte 3. In a little-endian
        // length, 0x7f there means at least 0x7f000000, or 2130706432 bytes, far more than the
        // file holds.
        QByteArray badLength = good;
        badLength[badLength.size() - 12 + 3] = 0x7f;
        QTest::newRow("signature length beyond the file") << badLength << false;

        QTest::newRow("signer of an untrusted CA")
            << fakes::signedInstaller(Payload, m_stranger.issue(signerSpec({ "codeSigning" }))) << false;
        QTest::newRow("self-signed signer")
            << fakes::signedInstaller(Payload, TestCa(QStringLiteral("Self")).certificate()) << false;
        // A chain to the trusted CA isn't enough: the certificate must name code signing. One
        // without extended key usage, often read as fit for any purpose, is refused too.
        QTest::newRow("S/MIME signer only")
            << fakes::signedInstaller(Payload, m_release.issue(signerSpec({ "emailProtection" }))) << false;
        QTest::newRow("signer without extended key usage")
            << fakes::signedInstaller(Payload, m_release.issue(signerSpec({}))) << false;
        // The validity period ran from 60 to 30 days ago. It is reckoned from the present, so the
        // row doesn't depend on the date of the run.
        CertificateSpec expired = signerSpec({ "codeSigning" });
        expired.notBefore = QDateTime::currentDateTimeUtc().addDays(-60);
        expired.notAfter = QDateTime::currentDateTimeUtc().addDays(-30);
        QTest::newRow("expired signer") << fakes::signedInstaller(Payload, m_release.issue(expired)) << false;

        QTest::newRow("unsigned") << Payload << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("trailer only") << fakes::withSignatureBlock({}, {}) << false;
    }
    void acceptsOnlyTrustedCodeSigners()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, accepted);
        const QString path = m_root.write(QStringLiteral("download"), file);
        // Declared outside the try block so that it can be checked afterwards; it stays null when
        // the call raises.
        std::unique_ptr<platform::VerifiedPayload> payload;
        try {
            payload = CodeSigning::extractVerified(
                path, trustFolder(), cacheFolder(), QStringLiteral("Harvella"));
        } catch (const CodeSigningError& e) {
            QVERIFY2(!accepted, e.what());
        }
        // If a bad file got through without an exception, payload would be set and the first check
        // here would fail.
        if (!accepted) {
            QVERIFY(!payload);
            // Nothing of a refused file is left behind.
            QVERIFY(QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
            return;
        }
        QVERIFY(payload);
        QFile copy(payload->path());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), Payload);
        QCOMPARE(QFileInfo(payload->path()).fileName(), QStringLiteral("Harvella"));
        // Qt also reports the current user's own access in the User flags, which depend on who
        // runs the test. They are masked out so that only owner, group and other bits are
        // compared, and these must amount to 0700.
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QCOMPARE(copy.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ownerOnly);
        QCOMPARE(
            QFile::permissions(payload->folder()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            ownerOnly);
        // The payload's folder must sit directly in the cache folder, not deeper or elsewhere.
        QVERIFY(QFileInfo(payload->folder()).absolutePath() == QDir(cacheFolder()).absolutePath());
        // The path is copied first because the object is gone after the reset. Destroying the
        // payload object is what removes the folder, so its user must keep it as long as the file
        // is needed.
        const QString folder = payload->folder();
        payload.reset();
        QVERIFY(!QDir(folder).exists());
    }

    void refusesWithoutTrustOrWithAPathAsName()
    {
        // The file itself is good, so each refusal below comes from the one argument that differs.
        const QString path = m_root.write(QStringLiteral("download"),
            fakes::signedInstaller(Payload, m_release.issue(signerSpec({ "codeSigning" }))));
        // A trust folder without certificates must mean that nobody is trusted, not that the check
        // is skipped.
        const QString empty = m_root.makeFolder(QStringLiteral("empty-trust"));
        QVERIFY_THROWS_EXCEPTION(CodeSigningError,
            CodeSigning::extractVerified(path, empty, cacheFolder(), QStringLiteral("Harvella")));
        // A name with "../" would put the copy outside the payload's own folder, so it is refused
        // even for a good signature.
        QVERIFY_THROWS_EXCEPTION(CodeSigningError,
            CodeSigning::extractVerified(path, trustFolder(), cacheFolder(), QStringLiteral("../Harvella")));
    }
};

HV_TEST_MAIN(TestCodeSigning)
#include "tst_codesigning.moc"
