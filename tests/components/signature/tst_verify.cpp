/*
 * Checks how a detached signature is judged: whether it matches the content, whether the signer's
 * certificate chains to a trusted root and is not revoked, and which texts explain a refusal.
 * Before each test init() builds a temporary folder with a key store, roots and two places for
 * revocation lists, and points the global settings at it. A test then issues a certificate, signs
 * with it, may store lists through putCrl() and calls Verify() on a core from component().
 * Findings about the certificate land in TEDInfo, while a damaged message, a mismatch or a missing
 * setting is expected as an exception.
 */
#include "support/TestMain.h"

#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/DetachedSignature.h"
#include "platform/crypto/ECryptoError.h"
#include "platform/crypto/TrustStatusTexts.h"
#include "support/TempFolder.h"
#include "support/TestCms.h"
#include "support/TestKeyStore.h"

#include <openssl/evp.h>

using namespace signature;
using fakes::CryptoServiceReply;
using platform::Setting;
using platform::Settings;
using platform::crypto::ECryptoError;
using platform::crypto::GetRevocationReasonText;
using platform::crypto::GetTrustErrorStatusText;
using platform::crypto::GetTrustInfoStatusText;
using testsupport::CertificateSpec;
using testsupport::Revocation;
using testsupport::TestCa;
using testsupport::TestCertificate;
using testsupport::TestCrl;
using testsupport::TestKeyStore;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// tamperedContent_data() edits these bytes: it needs the 7 for the changed byte and the bare line
// feed for the rewritten line ends. The Cyrillic word puts bytes above 0x7F into the signed data.
const QByteArray kContent("<lot id=\"7\">пшеница</lot>\n");

// The current UTC time without its milliseconds. The signature stores its signing time in whole
// seconds, so 10:20:30.450 would come back as 10:20:30 and fail the comparison with SigningTime().
QDateTime nowInSeconds()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), Qt::UTC);
}

platform::crypto::PrivateKey privateKeyOf(const TestCertificate& certificate)
{
    // The certificate keeps its own reference to the key, and the PrivateKey made here releases
    // one with EVP_PKEY_free. The reference added first pays for that; without it the key would be
    // freed too early.
    EVP_PKEY* key = certificate.key().get();
    EVP_PKEY_up_ref(key);
    return platform::crypto::PrivateKey(key, &EVP_PKEY_free);
}

QByteArray signedBy(const TestCertificate& signer, const QDateTime& at, const QByteArray& content = kContent)
{
    return platform::crypto::signDetached(
        platform::crypto::Certificate::decode(signer.der()), privateKeyOf(signer), content, at);
}

// The list with one byte of its signature value changed.
QByteArray withBrokenSignature(QByteArray der)
{
    // The signature value is the last element of an encoded list, so the eighth byte from the end
    // lies inside it. Flipping one bit keeps the length: the list still decodes and fails at its
    // signature check. The array came by value, so the caller's list is unchanged.
    der[der.size() - 8] = static_cast<char>(der[der.size() - 8] ^ 0x01);
    return der;
}

QString revocationBlock(int reason, const QDateTime& when)
{
    return kCrLf + GetRevocationReasonText(reason) + kCrLf + QStringLiteral("Время : ")
        + platform::FormatSettings::global().dateTimeToText(when) + QStringLiteral(" (UTC)");
}

const QString kOffline = GetTrustErrorStatusText(0x40 | 0x1000000);

} // namespace

// Qt Test runs the slots on one object, so the three authorities and their keys live through the
// whole run, while init() and cleanup() give each data row its own folder. No list written by one
// row reaches the next.
class TestVerify : public QObject {
    Q_OBJECT

    testsupport::TempFolder* m_temp = nullptr;
    // Its certificate is the one init() puts into the roots folder, and leaf() issues from it.
    // m_stranger is left out of that folder, which is what makes its certificates end in an
    // unknown issuer.
    TestCa m_root { QStringLiteral("Корневой УЦ Биржи") };
    TestCa m_stranger { QStringLiteral("Посторонний УЦ") };
    // Same name as the exchange's root, another key: its lists must not count.
    TestCa m_impostor { QStringLiteral("Корневой УЦ Биржи") };

    QString folder(const char* name) const { return m_temp->filePath(QLatin1String(name)); }

    // Default arguments are evaluated at each call, so a plain leaf() is valid from a day before
    // the call to 30 days after it, however long the run takes.
    TestCertificate leaf(const QDateTime& notBefore = QDateTime::currentDateTimeUtc().addDays(-1),
        const QDateTime& notAfter = QDateTime::currentDateTimeUtc().addDays(30)) const
    {
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("Брокер Иванов"));
        wanted.notBefore = notBefore;
        wanted.notAfter = notAfter;
        return m_root.issue(wanted);
    }

    // The signing core with the key store's provider of type 75, checking revocation as asked.
    std::unique_ptr<TSimpleSignVerify> component(TSiteCRL site) const
    {
        auto result = std::make_unique<TSimpleSignVerify>(platform::crypto::KeyStore(folder("keys")));
        result->SiteCRL = site;
        result->DirectoryCRL = folder("crl");
        return result;
    }

    void putCrl(const char* name, const QByteArray& der) const
    {
        m_temp->write(QStringLiteral("crl/") + QLatin1String(name), der);
        m_temp->write(QStringLiteral("cache/") + QLatin1String(name), der);
    }

private slots:
    void init()
    {
        Settings::resetToDefaults();
        // The port has no listener, so a crypto service running on the machine cannot take part in
        // a test. serviceVerification() hands the fake's port to Verify() itself.
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        Settings::set(Setting::OutsideCryptoLibrary, QString());
        m_temp = new testsupport::TempFolder;
        TestKeyStore store(folder("keys"));
        // Type 75 is what most calls of Verify() below ask for. malformedSignature() asks for type
        // 80 to get the error for a type that is not here.
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        m_temp->write(QStringLiteral("roots/root.der"), m_root.certificate().der());
        m_temp->makeFolder(QStringLiteral("crl"));
        m_temp->makeFolder(QStringLiteral("cache"));
        Settings::set(Setting::UserRootsFolder, folder("roots"));
        // This folder is never created, so the local machine has no roots; chainEngine() depends
        // on that.
        Settings::set(Setting::MachineRootsFolder, folder("no-roots"));
        Settings::set(Setting::RevocationCacheFolder, folder("cache"));
    }

    void cleanup() { delete m_temp; }

    // Signatures and chains made here, checked against the revocation lists of the cache (store)
    // or of the folder (file). Every list that counts is signed by the issuer and current.
    void verification_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("certValid");
        QTest::addColumn<quint32>("errorBits"); // with certValid false and no reason
        // (info bits 0x1 exact issuer match, 0x100 preferred issuer)

        for (const int site : { int(scStore), int(scFile) }) {
            const char* s = site == scStore ? "store" : "file";
            const auto row = [s](const char* name) -> QTestData& { return QTest::addRow("%s: %s", s, name); };
            row("good") << site << "good" << -1 << true << 0u;
            row("expired") << site << "expired" << -1 << false << 0x1u;
            row("not yet valid") << site << "not yet valid" << -1 << false << 0x1u;
            row("unknown issuer") << site << "unknown issuer" << -1 << false << 0x10000u;
        }
        // In the folder every listed entry revokes with its reason's text, and an entry without a
        // reason is unspecified. The store's chain check follows the revocation-list rules: an entry
        // with reason 8 (removeFromCRL) takes the certificate off the list, so it does not revoke.
        for (const int reason : { -1, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10 }) {
            // Reason 1 gives certValid false and bit 0x4, reason 8 gives true and no bits. In the
            // folder rows reason 8 revokes like the rest, and their zero errorBits send
            // verification() to its comparison of the revocation block.
            QTest::addRow("store: revoked, reason %d", reason)
                << int(scStore) << "revoked" << reason << (reason == 8) << (reason == 8 ? 0u : 0x4u);
            QTest::addRow("file: revoked, reason %d", reason)
                << int(scFile) << "revoked" << reason << false << 0u;
        }
        // Without a current list signed by the certificate's issuer the revocation status cannot be
        // told, in either mode: it stays open (offline, status unknown), never valid. A list that
        // does not speak for the issuer is no evidence, and an out-of-date list no answer.
        for (const int site : { int(scStore), int(scFile) }) {
            const char* s = site == scStore ? "store" : "file";
            const auto row = [s](const char* name) -> QTestData& { return QTest::addRow("%s: %s", s, name); };
            // The expected bits are 0x40 and 0x1000000 together. The first three rows list the
            // signer as revoked with reason 1, so a list wrongly counted would show as bit 0x4,
            // which verification() rules out separately.
            row("CRL of another issuer") << site << "other issuer" << 1 << false << 0x1000040u;
            row("CRL with a bad signature") << site << "bad signature" << 1 << false << 0x1000040u;
            row("CRL of an impostor") << site << "impostor" << 1 << false << 0x1000040u;
            row("broken CRL file") << site << "broken" << -1 << false << 0x1000040u;
            row("stale CRL") << site << "stale" << -1 << false << 0x1000040u;
            row("no CRL at all") << site << "no crl" << -1 << false << 0x1000040u;
        }
    }

    void verification()
    {
        QFETCH(int, site);
        QFETCH(QString, scenario);
        QFETCH(int, reason);
        QFETCH(bool, certValid);
        QFETCH(quint32, errorBits);

        const QDateTime now = nowInSeconds();
        TestCertificate signer = leaf();
        // Each shifted window lies fully on one side of now: 30 days to 1 day back, or 1 to 30
        // days ahead. The signature is made at now, so the chain check falls outside it.
        if (scenario == QLatin1String("expired"))
            signer = leaf(now.addDays(-30), now.addDays(-1));
        else if (scenario == QLatin1String("not yet valid"))
            signer = leaf(now.addDays(1), now.addDays(30));
        else if (scenario == QLatin1String("unknown issuer"))
            signer = m_stranger.issue(CertificateSpec::named(QStringLiteral("Брокер Петров")));

        // Two hours before the signing time, so the revocation is already in force when the chain
        // is checked. An entry dated later would not revoke, as revocationFolder() shows.
        const QDateTime revokedAt = now.addSecs(-7200);
        const QList<Revocation> listed { { signer.serial(), revokedAt, reason } };
        // Rows without a list of their own, "good" and "expired" among them, end in the last
        // branch with an empty, current list from the root, so an open revocation status does not
        // blur their result. "no crl" writes nothing, and the broken file is the first 40 bytes of
        // a list.
        if (scenario == QLatin1String("revoked"))
            putCrl("root.crl", m_root.crl(listed).der);
        else if (scenario == QLatin1String("other issuer"))
            putCrl("stranger.crl", m_stranger.crl(listed).der);
        else if (scenario == QLatin1String("bad signature"))
            putCrl("root.crl", withBrokenSignature(m_root.crl(listed).der));
        else if (scenario == QLatin1String("impostor"))
            putCrl("root.crl", m_impostor.crl(listed).der);
        else if (scenario == QLatin1String("broken"))
            putCrl("root.crl", m_root.crl({}).der.left(40));
        else if (scenario == QLatin1String("stale"))
            putCrl("root.crl", m_root.crl({}, now.addDays(-14), now.addDays(-7)).der);
        else if (scenario != QLatin1String("no crl"))
            putCrl("root.crl", m_root.crl({}).der);

        const auto core = component(static_cast<TSiteCRL>(site));
        TEDInfo info;
        TCertInfo record;
        core->Verify(kContent, signedBy(signer, now), info, &record, 75, QDateTime());

        // Expired, revoked or unknown signers still make a matching signature, so SignValid holds
        // in each row, and Valid, which needs both verdicts, must equal CertValid.
        QVERIFY(info.SignValid);
        QCOMPARE(info.CertValid, certValid);
        QCOMPARE(info.Valid, certValid);
        QCOMPARE(record.SigningTime(), now);
        QCOMPARE(record.ProviderType(), 75u);
        QVERIFY(info.SignatureValue.isEmpty());
        // Three outcomes: valid; invalid with error bits, judged by the error text; invalid
        // without them, which is a revocation found in the folder and is reported in the info text
        // instead.
        if (certValid) {
            QVERIFY(info.CertTrustStatusErrorDescription.isEmpty());
            if (site == scStore)
                QCOMPARE(info.CertTrustStatusInfoDescription, kCrLf + GetTrustInfoStatusText(0x101));
            else
                QCOMPARE(info.CertTrustStatusInfoDescription, QString()); // the folder's findings only
        } else if (errorBits != 0) {
            QVERIFY2(info.CertTrustStatusErrorDescription.contains(GetTrustErrorStatusText(errorBits)),
                qPrintable(info.CertTrustStatusErrorDescription));
            // A list that is no evidence never revokes.
            if (errorBits != 0x4u)
                QVERIFY(!info.CertTrustStatusErrorDescription.contains(GetTrustErrorStatusText(0x4)));
        } else {
            // An entry without a reason reads as unspecified: std::max(-1, 0) gives 0, while
            // reasons 1 to 10 stay as they are.
            QCOMPARE(info.CertTrustStatusInfoDescription, revocationBlock(std::max(reason, 0), revokedAt));
            QVERIFY(info.CertTrustStatusErrorDescription.isEmpty());
        }
    }

    // A signature that does not match the content is an error, not a verdict.
    void tamperedContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("signatureChange");
        QTest::newRow("one byte more") << kContent + "x"
                                       << "";
        QTest::newRow("one byte changed") << QByteArray(kContent).replace('7', '8') << "";
        QTest::newRow("line ends rewritten") << QByteArray(kContent).replace("\n", "\r\n") << "";
        QTest::newRow("signature value changed") << kContent << "value";
        QTest::newRow("signing time moved back a year") << kContent << "time";
    }

    void tamperedContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, signatureChange);
        const QDateTime now = nowInSeconds();
        QByteArray signature = signedBy(leaf(), now);
        // One flipped bit in the final byte leaves length and structure alone, so the message
        // still decodes and the expected error is the mismatch, not the damaged-message error of
        // malformedSignature().
        if (signatureChange == QLatin1String("value")) {
            signature[signature.size() - 1] = static_cast<char>(signature[signature.size() - 1] ^ 0x01);
        } else if (signatureChange == QLatin1String("time")) {
            // The signing time stands in the message as a UTCTime, such as 240315102030Z. A year
            // less gives 230315102030Z, equally long, so the encoded lengths stay right. The time
            // is among the signed attributes, so changing it must break the signature.
            const QByteArray signedTime = now.toString(QStringLiteral("yyMMddHHmmss")).toLatin1() + 'Z';
            QVERIFY(signature.contains(signedTime));
            signature.replace(
                signedTime, now.addYears(-1).toString(QStringLiteral("yyMMddHHmmss")).toLatin1() + 'Z');
        }
        const auto core = component(scStore);
        TEDInfo info;
        try {
            core->Verify(content, signature, info, nullptr, 75, QDateTime());
            QFAIL("a mismatching signature was accepted");
        } catch (const ECryptoError& error) {
            QCOMPARE(error.ErrorCode, 0x80090006u);
            QCOMPARE(error.message(), QStringLiteral("Подпись не верна."));
        }
        QVERIFY(!info.Valid);
    }

    // The chain is checked at the signing time the signature carries, or now when it has none.
    void validationTime()
    {
        putCrl("root.crl", m_root.crl({}).der);
        const QDateTime now = nowInSeconds();
        // Ended an hour ago. Two hours ago, when the first signature below is dated, it was still
        // in force, so that check passes although the certificate has run out by now.
        const TestCertificate lapsed = leaf(now.addDays(-30), now.addSecs(-3600));
        const auto core = component(scStore);
        TEDInfo info;
        TCertInfo record;
        core->Verify(kContent, signedBy(lapsed, now.addSecs(-7200)), info, &record, 75, QDateTime());
        QVERIFY2(info.Valid, qPrintable(info.CertTrustStatusErrorDescription));
        QCOMPARE(record.SigningTime(), now.addSecs(-7200));

        // A null time makes a message without a signing time, so the chain is checked now. The
        // valid leaf() passes, and the null SigningTime() shows that record no longer holds the
        // time of the call before.
        core->Verify(kContent, testsupport::signDetachedCms(leaf(), kContent, QDateTime()), info, &record, 75,
            QDateTime());
        QVERIFY(info.Valid);
        QVERIFY(record.SigningTime().isNull());
        // The same lapsed certificate without a signing time: now is an hour past its end, so the
        // check that passed above fails.
        core->Verify(kContent, testsupport::signDetachedCms(lapsed, kContent, QDateTime()), info, &record, 75,
            QDateTime());
        QVERIFY(!info.CertValid);
    }

    // The roots of the chain engine chosen: the local machine's trusts nothing here.
    void chainEngine()
    {
        // With a current, empty list and a valid signer, this differs from the good row in the
        // engine alone, so the refusal comes from the missing root.
        putCrl("root.crl", m_root.crl({}).der);
        const auto core = component(scStore);
        core->ChainEngine = ceLocalMachine;
        TEDInfo info;
        core->Verify(kContent, signedBy(leaf(), nowInSeconds()), info, nullptr, 75, QDateTime());
        QVERIFY(info.SignValid);
        QVERIFY(!info.CertValid);
        QVERIFY(!info.CertTrustStatusErrorDescription.isEmpty());
    }

    // The folder: "*.crl" files, and folders named so, at any depth; every list is examined, so
    // two lists of the issuer give two blocks; a file that is no list is passed over with a note.
    void revocationFolder()
    {
        const QDateTime now = nowInSeconds();
        const TestCertificate signer = leaf();
        m_temp->write(
            QStringLiteral("crl/a.crl"), m_root.crl({ { signer.serial(), now.addSecs(-60), 1 } }).pem);
        m_temp->write(QStringLiteral("crl/nested.crl/b.crl"),
            m_root.crl({ { signer.serial(), now.addSecs(-120), 4 } }).der);
        // The file name fits, but the folder "plain" does not end in ".crl", so the search must
        // not enter it. d.txt lies in the right folder with the wrong ending. Either would add a
        // block with reason 9.
        m_temp->write(QStringLiteral("crl/plain/c.crl"), m_root.crl({ { signer.serial(), now, 9 } }).der);
        m_temp->write(QStringLiteral("crl/d.txt"), m_root.crl({ { signer.serial(), now, 9 } }).der);
        m_temp->write(QStringLiteral("crl/e.crl"), "not a revocation list");
        m_temp->write(QStringLiteral("crl/future.crl"),
            m_root.crl({ { signer.serial(), now.addSecs(3600), 2 } }).der); // revoked later: not yet

        const auto core = component(scFile);
        TEDInfo info;
        core->Verify(kContent, signedBy(signer, now), info, nullptr, 75, QDateTime());
        QVERIFY(info.SignValid);
        QVERIFY(!info.CertValid);
        QVERIFY(!info.Valid);
        const QString text = info.CertTrustStatusInfoDescription;
        // The blocks come in the order a.crl, nested.crl/b.crl. A comparison of the start leaves
        // room for the note on e.crl.
        QVERIFY2(
            text.startsWith(revocationBlock(1, now.addSecs(-60)) + revocationBlock(4, now.addSecs(-120))),
            qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("Сертификат или подпись была отозвана.")), 2);
        QVERIFY(text.contains(QStringLiteral("e.crl")));
    }

    void folderSettings()
    {
        const auto core = component(scFile);
        // In folder mode a missing folder name is a mistake in the setup and raises
        // ESignatureError, unlike the existing but empty folder tested afterwards, which gives a
        // verdict.
        core->DirectoryCRL.clear();
        TEDInfo info;
        try {
            core->Verify(kContent, signedBy(leaf(), nowInSeconds()), info, nullptr, 75, QDateTime());
            QFAIL("verified without a revocation folder");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("SimpleSignVerify: Не задано свойство DirectoryCRL "));
        }

        // An empty folder cannot tell the revocation status: not valid, offline.
        core->DirectoryCRL = folder("crl");
        core->Verify(kContent, signedBy(leaf(), nowInSeconds()), info, nullptr, 75, QDateTime());
        QVERIFY(info.SignValid);
        QVERIFY(!info.Valid);
        QCOMPARE(info.CertTrustStatusErrorDescription, GetTrustErrorStatusText(0x1000040));
    }

    void malformedSignature_data()
    {
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<int>("providerType");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        const QString malformed
            = QStringLiteral("Подпись повреждена или не является подписанным сообщением PKCS #7.");
        QTest::newRow("not a message") << QByteArray("garbage") << 75 << 0x8009310Bu << malformed;
        QTest::newRow("cut short") << QByteArray() << 75 << 0x8009310Bu << malformed;
        QTest::newRow("no provider of the type")
            << QByteArray() << 80 << 0x80090017u << QStringLiteral("Тип провайдера не существует.");
    }

    void malformedSignature()
    {
        QFETCH(QByteArray, signature);
        QFETCH(int, providerType);
        QFETCH(quint32, code);
        QFETCH(QString, text);
        const auto core = component(scStore);
        if (signature.isEmpty())
            signature = signedBy(leaf(), nowInSeconds());
        // Type 75 marks the rows about damaged messages, "garbage" included: 7 / 2 is 3, so "garb"
        // remains, which is no message either. The row for type 80 keeps its signature whole,
        // leaving the provider type as the cause.
        if (providerType == 75)
            signature.chop(signature.size() / 2); // a whole signature's first half
        TEDInfo info;
        try {
            core->Verify(kContent, signature, info, nullptr, providerType, QDateTime());
            QFAIL("no error");
        } catch (const ECryptoError& error) {
            QCOMPARE(error.ErrorCode, code);
            QCOMPARE(error.message(), text); // worded, never the bare system-error pattern
        }
    }

    // The Base64 form of the signature is taken as well.
    void base64Signature()
    {
        putCrl("root.crl", m_root.crl({}).der);
        const auto core = component(scStore);
        TEDInfo info;
        core->Verify(kContent, signedBy(leaf(), nowInSeconds()).toBase64(), info, nullptr, 75, QDateTime());
        QVERIFY(info.Valid);
    }

    // The crypto service's verdict is taken as data; its error report is raised.
    void serviceVerification_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("signValid");
        QTest::addColumn<bool>("certValid");
        QTest::addColumn<QString>("description");
        QTest::newRow("both good")
            << "<CertificateValid>yes</CertificateValid><SignatureValid>yes</SignatureValid>" << true << true
            << "";
        QTest::newRow("bad signature")
            << "<CertificateValid>yes</CertificateValid><SignatureValid>no</SignatureValid>"
               "<SignatureValidDescription>Подпись не соответствует данным</SignatureValidDescription>"
            << false << true << "Подпись не соответствует данным";
        // The signature's description comes first in the reply, so the expected text shows that
        // the choice goes by kind and not by position.
        QTest::newRow("both bad: the certificate's reason wins")
            << "<CertificateValid>no</CertificateValid><SignatureValid>no</SignatureValid>"
               "<SignatureValidDescription>Подпись не соответствует данным</SignatureValidDescription>"
               "<CertificateValidDescription>Сертификат отозван</CertificateValidDescription>"
            << false << false << "Сертификат отозван";
    }

    void serviceVerification()
    {
        QFETCH(QString, verdict);
        QFETCH(bool, signValid);
        QFETCH(bool, certValid);
        QFETCH(QString, description);
        fakes::FakeCryptoService service;
        service.start();
        service.script(CryptoServiceReply::document(0x63, QStringLiteral("verify"),
            QStringLiteral("<Certificate><CertificateValidity><NotBefore>2024-01-15T08:00:00Z</NotBefore>"
                           "<NotAfter>2025-01-15T08:00:00Z</NotAfter></CertificateValidity>"
                           "<Subject><A Oid=\"2.5.4.3\">Иванов</A></Subject><Issuer><A Oid=\"2.5.4.3\">УЦ</A>"
                           "</Issuer></Certificate>")
                + verdict + QStringLiteral("<SigningTime>2024-03-15T10:20:30Z</SigningTime>")));
        const auto core = component(scStore);
        TEDInfo info;
        TCertInfo record;
        // This overload takes the service's host and port. The fake replies from its script and
        // not from the signature bytes, so a short text will do. Type 99999 must come back
        // unchanged in the record.
        core->Verify(kContent, QByteArray("MIIBc2ln"), info, &record, 99999, QStringLiteral("127.0.0.1"),
            service.port(), 5, 5, QDateTime());
        QCOMPARE(info.SignValid, signValid);
        QCOMPARE(info.CertValid, certValid);
        QCOMPARE(info.Valid, signValid && certValid);
        QCOMPARE(info.CertTrustStatusErrorDescription, description);
        QCOMPARE(record.SigningTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30), Qt::UTC));
        QCOMPARE(record.ProviderType(), 99999u);
        QCOMPARE(service.requests().count(), 1);
        QCOMPARE(service.requests().at(0).type, quint8(0x63));

        // The same core is used again after a verdict. An error report carries no verdict, so its
        // text must arrive as the message of an ESignatureError.
        service.script(CryptoServiceReply::errorReport(QStringLiteral("Служба не может проверить подпись")));
        try {
            core->Verify(kContent, QByteArray("MIIBc2ln"), info, nullptr, 99999, QStringLiteral("127.0.0.1"),
                service.port(), 5, 5, QDateTime());
            QFAIL("an error report was taken as a verdict");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("Служба не может проверить подпись"));
        }
    }
};

HV_TEST_MAIN(TestVerify)
#include "tst_verify.moc"
