/*
 * Exercises the signing core directly, without dialogs, along its two routes: keys in a folder
 * store and a crypto service played by a local fake. The container passed to SignByCont selects
 * the route through its provider type. Key-store signatures are parsed and verified with OpenSSL,
 * independently of the code under test. Service signatures are scripted texts, so those tests
 * compare what comes back and what the service was sent. The service port is closed by default; a
 * test that needs the service starts the fake, scripts its replies and sets its port before
 * signing.
 */
#include "support/TestMain.h"

#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/Settings.h"
#include "platform/crypto/ECryptoError.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"
#include "support/TestKeyStore.h"

#include <QLibrary>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

using namespace signature;
using fakes::CryptoServiceReply;
using platform::Setting;
using platform::Settings;
using platform::crypto::ECryptoError;
using testsupport::CertificateSpec;
using testsupport::TestCa;
using testsupport::TestCertificate;
using testsupport::TestKey;
using testsupport::TestKeyStore;

namespace {

using Cms = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;

// Returns a null pointer when the bytes are not a CMS structure; otherwise the result owns the
// structure and frees it.
Cms parsed(const QByteArray& der)
{
    // d2i_CMS_ContentInfo moves the pointer it is given past the data it has read, so it gets this
    // local one.
    const auto* data = reinterpret_cast<const unsigned char*>(der.constData());
    return Cms(d2i_CMS_ContentInfo(nullptr, &data, der.size()), &CMS_ContentInfo_free);
}

// Whether the detached signature verifies over exactly `content` with its own certificate.
bool verifies(const QByteArray& signature, const QByteArray& content)
{
    const Cms cms = parsed(signature);
    if (!cms)
        return false;
    // The BIO reads the caller's bytes in place without copying them, so content has to stay alive
    // and unchanged until the verification is over.
    const std::unique_ptr<BIO, decltype(&BIO_free)> data(
        BIO_new_mem_buf(content.constData(), static_cast<int>(content.size())), &BIO_free);
    // With no certificates and no trust store passed, the signer's certificate is taken from the
    // signature and its chain is not checked; this tests the mathematics, not the trust.
    // CMS_BINARY keeps line breaks from being translated before hashing.
    const bool ok = CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                        CMS_DETACHED | CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY)
        == 1;
    // A failed verification is an expected outcome here. Its entries would otherwise stay in
    // OpenSSL's error queue for this thread and could be taken for errors of a later call.
    ERR_clear_error();
    return ok;
}

// The signing-time attribute of the first signer, as UTC fields.
QDateTime signingTimeOf(const QByteArray& signature)
{
    // The input must be a parsable signature with a signer and a signing-time attribute, as
    // SignByCont has just produced it. Signer, attribute and value below all point into this
    // structure, so it has to live to the end of the function.
    const Cms cms = parsed(signature);
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
    // The -1 starts the search at the first attribute.
    const int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, index), 0);
    struct tm fields { };
    ASN1_TIME_to_tm(value->value.utctime, &fields);
    // The C fields count years from 1900 and months from 0: 2 January 2024 arrives as 124, 0, 2
    // and becomes 2024, 1, 2.
    return QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC);
}

} // namespace

// Tests that use the key store write it with brokerContainer first and then sign with a new
// component opened on the same folder.
class TestSigning : public QObject {
    Q_OBJECT

    testsupport::TempFolder* m_temp = nullptr;
    TestCa m_ca { QStringLiteral("УЦ Биржи") };

    QString storeFolder() const { return m_temp->filePath(QStringLiteral("keys")); }

    // A store with one container "p75/broker" holding `key` (PIN-protected when a PIN is given).
    TContainerInfo brokerContainer(
        const QByteArray& pin = {}, testsupport::KeyType type = testsupport::KeyType::EcP256)
    {
        // Key and certificate are locals that end with this function. The result is read back from
        // the folder by a component of its own, so tests get the container as the code under test
        // sees it, not one put together by hand.
        TestKeyStore store(storeFolder());
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate(type);
        const TestCertificate certificate = m_ca.issue(CertificateSpec::named(QStringLiteral("Брокер")), key);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("broker"), &key, &certificate, pin);
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        TContainerInfo info;
        // The path joins the provider's folder and the container name, and 75 repeats the type the
        // provider was added with.
        component.GetContainerInfo(QStringLiteral("p75/broker"), info, 75);
        return info;
    }

private slots:
    void init()
    {
        // Resetting first also removes the port of a fake service that an earlier test has set, so
        // a key-store test cannot reach it.
        Settings::resetToDefaults();
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        Settings::set(Setting::OutsideCryptoLibrary, QString());
        m_temp = new testsupport::TempFolder;
    }

    void cleanup() { delete m_temp; }

    // A detached signature over exactly the bytes given, at the time given, with the signer's
    // certificate inside and in the record.
    void keyStoreSignature_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("pin");
        // The key type travels as an int and is cast back in the test, so the enum need not be
        // known to Qt's meta-type system.
        QTest::addColumn<int>("keyType");
        QTest::newRow("three bytes, plain key")
            << QByteArray("abc") << QByteArray() << int(testsupport::KeyType::EcP256);
        // If the line feed were turned into a carriage return and line feed, the signature would
        // no longer verify over these three bytes.
        QTest::newRow("line break kept, PIN key")
            << QByteArray("a\nb") << QByteArray("1234") << int(testsupport::KeyType::Rsa2048);
    }

    void keyStoreSignature()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, pin);
        QFETCH(int, keyType);
        const TContainerInfo container = brokerContainer(pin, static_cast<testsupport::KeyType>(keyType));
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        QByteArray signature;
        TCertInfo record;
        const QDateTime at(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        component.SignByCont(&container, QString::fromLatin1(pin), content, signature, &record, at);

        QVERIFY(verifies(signature, content));
        // One extra byte must break the signature. This also shows that the helper can fail, which
        // gives the check above its meaning.
        QVERIFY(!verifies(signature, content + "x"));
        QCOMPARE(signingTimeOf(signature), at);
        const Cms cms = parsed(signature);
        // Detached means that no content is embedded: either there is no content slot at all, or
        // the slot is there and holds a null pointer.
        QVERIFY(!CMS_get0_content(cms.get()) || !*CMS_get0_content(cms.get()));
        // CMS_get1_certs returns a new stack with its own references, so both the stack and its
        // certificates are released below. A count of 1 means the signer's certificate is included
        // without its issuer's.
        STACK_OF(X509)* certificates = CMS_get1_certs(cms.get());
        QCOMPARE(sk_X509_num(certificates), 1);
        sk_X509_pop_free(certificates, X509_free);
        QCOMPARE(record.CertRawData(), container.CertContData());
        QCOMPARE(record.ProviderType(), 75u);
    }

    void keyStoreRefusals_data()
    {
        // Each row uses only one of the last two columns: code when the key is refused with
        // ECryptoError, text when the content is refused with ESignatureError.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("password");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong PIN") << QByteArray("abc") << "0000" << 0x8010006Bu << "";
        QTest::newRow("empty PIN for a protected key") << QByteArray("abc") << "" << 0x8010006Bu << "";
        QTest::newRow("empty content") << QByteArray() << "1234" << 0u << "Нельзя подписывать пустые файлы";
    }

    void keyStoreRefusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
        QFETCH(quint32, code);
        QFETCH(QString, text);
        const TContainerInfo container = brokerContainer("1234");
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        // Unlike a buffer that starts empty, this one shows that a refused call clears old
        // content, so a caller cannot mistake an earlier signature for a new one.
        QByteArray signature = "stale";
        try {
            component.SignByCont(&container, password, content, signature, nullptr, {});
            QFAIL("signed");
        } catch (const ECryptoError& error) {
            QCOMPARE(error.ErrorCode, code);
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), text);
        }
        QVERIFY(signature.isEmpty());
    }

    // The time 0 signs at the present moment, in UTC.
    void presentMoment()
    {
        const TContainerInfo container = brokerContainer();
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        QByteArray signature;
        // Signing times have no fractions of a second, so the lower bound is moved back by one;
        // otherwise a signature made within the same second could seem too early.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        component.SignByCont(&container, {}, "abc", signature, nullptr, {});
        const QDateTime signedAt = signingTimeOf(signature);
        QVERIFY(signedAt >= before && signedAt <= QDateTime::currentDateTimeUtc().addSecs(1));
    }

    // A crypto-service certificate signs through the service and nothing else.
    void serviceSignature()
    {
        // The fake has to be started before its port is read, and the reply scripted before the
        // component sends its request.
        fakes::FakeCryptoService service;
        service.start();
        service.script(CryptoServiceReply::document(0x62, QStringLiteral("sign"),
            QStringLiteral(
                "<Certificate><CertificateValidity><NotBefore>2024-01-15T08:00:00Z</NotBefore>"
                "<NotAfter>2025-01-15T08:00:00Z</NotAfter></CertificateValidity>"
                "<Subject><A Oid=\"2.5.4.3\">Иванов</A></Subject><Issuer><A Oid=\"2.5.4.3\">УЦ</A></Issuer>"
                "</Certificate><Signature>MIIBc2ln</Signature>")));
        Settings::set(Setting::CryptoServicePort, service.port());
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        TContainerInfo container;
        // This type routes the call to the service, and FQCN goes out as the certificate
        // identifier. No key store is written in this test, so the signature can only come from
        // the scripted reply.
        container.ProviderType = ServiceProviderType;
        container.FQCN = QStringLiteral("01AB");
        QByteArray signature;
        TCertInfo record;
        component.SignByCont(&container, QStringLiteral("пароль"), "abc", signature, &record,
            QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30), Qt::UTC));
        // The text of the Signature element reaches the caller unchanged, with no Base64 decoding
        // on the way.
        QCOMPARE(signature, QByteArray("MIIBc2ln"));
        QCOMPARE(record.ProviderType(), ServiceProviderType);
        QVERIFY(record.SubjectString().startsWith(QStringLiteral("2.5.4.3=Иванов")));
        // Waits until the fake has recorded the request, as at(0) needs an entry to return.
        QVERIFY(service.requests().waitForCount(1));
        QVERIFY(service.requests().at(0).document.contains("<CertificateId>01AB</CertificateId>"));
        QVERIFY(service.requests().at(0).document.contains("<Password>пароль</Password>"));

        service.script(CryptoServiceReply::errorReport(QStringLiteral("Неверный пароль ключа")));
        try {
            component.SignByCont(&container, QStringLiteral("x"), "abc", signature, nullptr, {});
            QFAIL("signed");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("Неверный пароль ключа"));
        }
        // The buffer still held the signature of the first call, so an empty one proves that a
        // service error clears it.
        QVERIFY(signature.isEmpty());
    }

    // A batch is signed item by item: the service for its certificates, never a key-store key.
    void batches()
    {
        fakes::FakeCryptoService service;
        service.start();
        // This single scripted reply answers each of the three requests, which is why all three
        // signatures come out equal.
        service.script(CryptoServiceReply::document(0x62, QStringLiteral("sign"),
            QStringLiteral("<Certificate><Subject><A Oid=\"2.5.4.3\">Иванов</A></Subject></Certificate>"
                           "<Signature>U0lH</Signature>")));
        Settings::set(Setting::CryptoServicePort, service.port());
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        TContainerInfo serviceCertificate;
        serviceCertificate.ProviderType = ServiceProviderType;
        serviceCertificate.FQCN = QStringLiteral("01AB");
        QString signatures;
        TCertInfo record;
        // The list holds three Base64 items joined by the separator @!@!@!, and the result uses
        // the same separator.
        component.SignStringArrayByCont(&serviceCertificate, QStringLiteral("1"),
            QStringLiteral("YQ==@!@!@!Yg==@!@!@!Yw=="), signatures, &record, {}, true);
        // In a batch the signature text is encoded once more and prefixed: U0lH becomes
        // 99999!!!VTBsSA==. The prefix has the form that AddProviderTypePrefix builds, a number
        // followed by three exclamation marks.
        const QString one = QStringLiteral("99999!!!") + QString::fromLatin1(QByteArray("U0lH").toBase64());
        QCOMPARE(signatures, QStringList({ one, one, one }).join(QStringLiteral("@!@!@!")));
        QVERIFY(service.requests().waitForCount(3));
        // The second request carries the second item exactly as it stood in the list, still in
        // Base64, so the order is kept and nothing is encoded twice.
        QVERIFY(service.requests().at(1).document.contains("<Content>Yg==</Content>"));
        QCOMPARE(record.ProviderType(), ServiceProviderType);

        // Returns an empty text when nothing is thrown, so a refusal that fails to appear shows up
        // as a mismatch in the comparisons below.
        const auto refusal = [&](const TContainerInfo& container, const QString& list) {
            try {
                component.SignStringArrayByCont(&container, {}, list, signatures, nullptr, {}, false);
            } catch (const ESignatureError& error) {
                return error.message();
            }
            return QString();
        };
        QCOMPARE(refusal(serviceCertificate, QString()), QStringLiteral("Не передан объект для подписания"));
        // The trailing separator leaves an empty second item, and one empty item is enough to
        // refuse the batch. An entirely empty list gets a message of its own, checked above.
        QCOMPARE(refusal(serviceCertificate, QStringLiteral("a@!@!@!")),
            QStringLiteral("Нельзя подписывать пустые файлы"));
        // The service is still reachable here, so the refusal depends on the container: one from
        // the key store may not sign a batch.
        QCOMPARE(refusal(brokerContainer(), QStringLiteral("a")),
            QStringLiteral("Пакетное подписание доступно только для криптографического ПО ЗАО \"НТЦ "
                           "Контакт\" и ЗАО \"Авест\""));
    }

    void contactKeys()
    {
        fakes::FakeCryptoService service;
        service.start();
        // Two replies are queued for the two calls below: the first succeeds, the second reports
        // an error.
        service.script(
            { CryptoServiceReply::document(0x65, QStringLiteral("createIAP"),
                  QStringLiteral("<IAP Encoding=\"Base64\">SUFQ</IAP><SignPublicKey>S</SignPublicKey>"
                                 "<CrptPublicKey>C</CrptPublicKey>")),
                CryptoServiceReply::errorReport(QStringLiteral("Служба не готова")) });
        Settings::set(Setting::CryptoServicePort, service.port());
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        QByteArray request;
        QString signKey;
        QString cryptKey;
        component.GenerateContactKeys("<subscriber/>", request, signKey, cryptKey);
        // The request arrives in Base64 and is handed out decoded, SUFQ as IAP, whereas both
        // public keys stay as the service sent them.
        QCOMPARE(request, QByteArray("IAP"));
        QCOMPARE(signKey, QStringLiteral("S"));
        QCOMPARE(cryptKey, QStringLiteral("C"));
        try {
            component.GenerateContactKeys("<subscriber/>", request, signKey, cryptKey);
            QFAIL("keys made");
        } catch (const ESignatureError& error) {
            // Only the service's own text is looked for, so the message may have other words
            // around it.
            QVERIFY(error.message().contains(QStringLiteral("Служба не готова")));
        }
    }

    void encodedSignature()
    {
        // The text is changed in place: provider type 80 and three exclamation marks go before the
        // signature.
        QString text = QStringLiteral("MIIB");
        AddProviderTypePrefix(text, 80);
        QCOMPARE(text, QStringLiteral("80!!!MIIB"));
    }
};

HV_TEST_MAIN(TestSigning)
#include "tst_signing.moc"
