#include "support/TestMain.h"

#include "support/TestPki.h"

#include <QSslCertificateExtension>

#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace testsupport;

namespace {

// OpenSSL's verdict on `leaf` with `root` trusted, `intermediates` offered, and CRLs checked
// across the whole chain when some are given.
int verify(const TestCertificate& leaf, const TestCertificate& root,
    const QList<TestCertificate>& intermediates, const QList<TestCrl>& crls = {})
{
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, root.get());
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    for (const auto& certificate : intermediates)
        sk_X509_push(untrusted, certificate.get());
    STACK_OF(X509_CRL)* lists = sk_X509_CRL_new_null();
    for (const auto& crl : crls) {
        const unsigned char* at = reinterpret_cast<const unsigned char*>(crl.der.constData());
        sk_X509_CRL_push(lists, d2i_X509_CRL(nullptr, &at, crl.der.size()));
    }
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, leaf.get(), untrusted);
    if (!crls.isEmpty()) {
        X509_STORE_CTX_set0_crls(context, lists);
        X509_STORE_CTX_set_flags(context, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    }
    const int result = X509_verify_cert(context) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context);
    X509_STORE_CTX_free(context);
    sk_X509_CRL_pop_free(lists, X509_CRL_free);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return result;
}

} // namespace

class TestTestPki : public QObject {
    Q_OBJECT
private slots:
    void chainVerifiesUntilRevoked()
    {
        const TestCa root;
        const TestCa intermediate = root.intermediate(QStringLiteral("Issuing CA"));
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("Release signer"));
        wanted.keyUsage = KeyUsage::DigitalSignature;
        wanted.extendedKeyUsage = { "codeSigning" };
        const TestCertificate leaf = intermediate.issue(wanted, KeyType::Rsa2048);
        const TestCertificate other = intermediate.issue(CertificateSpec::named(QStringLiteral("Other")));

        QCOMPARE(verify(leaf, root.certificate(), { intermediate.certificate() }), X509_V_OK);
        QCOMPARE(verify(leaf, root.certificate(), {}), X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
        QCOMPARE(verify(leaf, TestCa().certificate(), { intermediate.certificate() }),
            X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
        QVERIFY(X509_get_extended_key_usage(leaf.get()) & XKU_CODE_SIGN);
        QVERIFY(!(X509_get_extended_key_usage(leaf.get()) & XKU_SSL_SERVER));

        const QList<TestCrl> revokingLeaf { root.crl({}), intermediate.crl({ { leaf.serial() } }) };
        QCOMPARE(verify(leaf, root.certificate(), { intermediate.certificate() }, revokingLeaf),
            X509_V_ERR_CERT_REVOKED);
        QCOMPARE(verify(other, root.certificate(), { intermediate.certificate() }, revokingLeaf), X509_V_OK);
        const QList<TestCrl> stale { root.crl({}),
            intermediate.crl({}, QDateTime::currentDateTimeUtc().addDays(-10),
                QDateTime::currentDateTimeUtc().addDays(-3)) };
        QCOMPARE(verify(other, root.certificate(), { intermediate.certificate() }, stale),
            X509_V_ERR_CRL_HAS_EXPIRED);
        QVERIFY(root.crl({}).pem.startsWith("-----BEGIN X509 CRL-----"));
    }

    void subjectAndExtensionsAsQtSeesThem()
    {
        const TestCa ca(QStringLiteral("Биржа УЦ"));
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("Иванов Иван"));
        wanted.field("O", QStringLiteral("ООО «Брокер»")).field("C", QStringLiteral("BY"));
        wanted.emails = { QStringLiteral("broker@example.org") };
        wanted.extendedKeyUsage = { "emailProtection", "1.2.3.4.5" };
        wanted.notBefore = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        wanted.notAfter = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
        wanted.serial = 0x1234ABCD;
        wanted.crlDistributionPoints = { QStringLiteral("http://127.0.0.1:1/ca.crl") };
        const QSslCertificate certificate = ca.issue(wanted).toQSslCertificate();

        QVERIFY(!certificate.isNull());
        QCOMPARE(certificate.subjectInfo(QSslCertificate::CommonName),
            QStringList { QStringLiteral("Иванов Иван") });
        QCOMPARE(certificate.subjectInfo(QSslCertificate::Organization),
            QStringList { QStringLiteral("ООО «Брокер»") });
        QCOMPARE(
            certificate.issuerInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("Биржа УЦ") });
        QCOMPARE(certificate.serialNumber(), QByteArray("12:34:ab:cd"));
        QCOMPARE(certificate.effectiveDate(), wanted.notBefore);
        QCOMPARE(certificate.expiryDate(), wanted.notAfter);
        QCOMPARE(certificate.subjectAlternativeNames().values(QSsl::EmailEntry),
            QStringList { QStringLiteral("broker@example.org") });
        QStringList extensions;
        for (const QSslCertificateExtension& extension : certificate.extensions())
            extensions.append(extension.name());
        QVERIFY2(extensions.contains(QStringLiteral("extendedKeyUsage"))
                && extensions.contains(QStringLiteral("crlDistributionPoints")),
            qPrintable(extensions.join(',')));

        const QSslCertificate server = ca.issue(CertificateSpec::tlsServer()).toQSslCertificate();
        QCOMPARE(server.subjectAlternativeNames().values(QSsl::IpAddressEntry),
            QStringList { QStringLiteral("127.0.0.1") });
        QCOMPARE(server.subjectAlternativeNames().values(QSsl::DnsEntry),
            QStringList { QStringLiteral("localhost") });
    }

    void keysTravelAsPemAndDer_data()
    {
        QTest::addColumn<KeyType>("type");
        QTest::newRow("RSA") << KeyType::Rsa2048;
        QTest::newRow("EC") << KeyType::EcP256;
    }

    void keysTravelAsPemAndDer()
    {
        QFETCH(KeyType, type);
        const TestKey key = TestKey::generate(type);
        QCOMPARE(key.type(), type);
        QVERIFY(EVP_PKEY_eq(TestKey::fromPrivate(key.privateDer()).get(), key.get()) == 1);
        const QByteArray locked = key.privatePem("ПИН-код");
        QVERIFY(locked.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
        QVERIFY(EVP_PKEY_eq(TestKey::fromPrivate(locked, "ПИН-код").get(), key.get()) == 1);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TestKey::fromPrivate(locked, "wrong"));
        QVERIFY(!key.toQSslKey().isNull());
        QVERIFY(key.publicPem().startsWith("-----BEGIN PUBLIC KEY-----"));
    }

    void pkcs12Opens_data()
    {
        QTest::addColumn<Pkcs12Protection>("protection");
        QTest::newRow("modern") << Pkcs12Protection::Modern;
        QTest::newRow("legacy") << Pkcs12Protection::Legacy;
    }

    void pkcs12Opens()
    {
        QFETCH(Pkcs12Protection, protection);
        const TestCa ca;
        const TestCertificate leaf
            = ca.issue(CertificateSpec::named(QStringLiteral("Holder")), KeyType::Rsa2048);
        const QByteArray file = makePkcs12(
            leaf, QStringLiteral("secret"), { ca.certificate() }, QStringLiteral("holder"), protection);

        const unsigned char* at = reinterpret_cast<const unsigned char*>(file.constData());
        PKCS12* parsed = d2i_PKCS12(nullptr, &at, file.size());
        QVERIFY(parsed);
        QVERIFY(!PKCS12_verify_mac(parsed, "wrong", -1));
        EVP_PKEY* key = nullptr;
        X509* certificate = nullptr;
        STACK_OF(X509)* others = nullptr;
        QVERIFY2(PKCS12_parse(parsed, "secret", &key, &certificate, &others), openSslErrors().constData());
        QVERIFY(EVP_PKEY_eq(key, leaf.key().get()) == 1);
        QCOMPARE(X509_cmp(certificate, leaf.get()), 0);
        QCOMPARE(sk_X509_num(others), 1);
        EVP_PKEY_free(key);
        X509_free(certificate);
        sk_X509_pop_free(others, X509_free);
        PKCS12_free(parsed);
    }
};

HV_TEST_MAIN(TestTestPki)
#include "tst_testpki.moc"
