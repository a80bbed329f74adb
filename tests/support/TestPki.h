#pragma once

#include "LoopbackServer.h"
#include "TestKey.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QStringList>

#include <openssl/types.h>

#include <memory>

namespace testsupport {

// Key usage bits of a certificate.
enum class KeyUsage : unsigned {
    None = 0,
    DigitalSignature = 1u << 0,
    NonRepudiation = 1u << 1,
    KeyEncipherment = 1u << 2,
    DataEncipherment = 1u << 3,
    KeyAgreement = 1u << 4,
    KeyCertSign = 1u << 5,
    CrlSign = 1u << 6,
};
constexpr KeyUsage operator|(KeyUsage a, KeyUsage b)
{
    return static_cast<KeyUsage>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// What a certificate says. Defaults: valid from a day ago for 30 days, no extensions beyond the
// key identifiers. Subject fields take OpenSSL short names ("C", "O", "OU", "CN", "emailAddress",
// "serialNumber", ...) or dotted OIDs, in the order given; values may be Cyrillic.
struct CertificateSpec {
    QList<QPair<QByteArray, QString>> subject;
    QStringList dnsNames; // subjectAltName entries
    QStringList ipAddresses;
    QStringList emails;
    KeyUsage keyUsage = KeyUsage::None;
    QList<QByteArray>
        extendedKeyUsage; // "serverAuth", "clientAuth", "codeSigning", "emailProtection" or OIDs
    QStringList crlDistributionPoints; // URIs
    bool ca = false;
    QDateTime notBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    QDateTime notAfter = QDateTime::currentDateTimeUtc().addDays(30);
    quint64 serial = 0; // 0: the issuer's next serial
    // Further extensions, in this order: dotted OID and the DER of the value (what the extension's
    // octet string holds).
    QList<QPair<QByteArray, QByteArray>> extensions;

    // A certificate with only a common name.
    static CertificateSpec named(const QString& commonName);
    // A TLS server certificate for the loopback servers: 127.0.0.1 and localhost, serverAuth.
    static CertificateSpec tlsServer(const QString& commonName = QStringLiteral("127.0.0.1"));
    CertificateSpec& field(const QByteArray& name, const QString& value);
    // An extension whose value is one character string: a UTF8String, or a BMPString when `bmp`.
    CertificateSpec& stringExtension(const QByteArray& oid, const QString& text, bool bmp = false);
    CertificateSpec& extension(const QByteArray& oid, const QByteArray& der);
};

// A certificate (with its private key when it was made here), shared by copies.
class TestCertificate {
public:
    QByteArray pem() const;
    QByteArray der() const;
    QSslCertificate toQSslCertificate() const;
    const TestKey& key() const { return m_key; }
    quint64 serial() const;
    // The certificate as the identity of a TLS loopback server, sending `chain` after it.
    TlsIdentity tlsIdentity(const QList<TestCertificate>& chain = {}) const;

    X509* get() const { return m_certificate.get(); }

private:
    friend class TestCa;
    std::shared_ptr<X509> m_certificate;
    TestKey m_key;
};

// A revocation list as made by TestCa::crl.
struct TestCrl {
    QByteArray der;
    QByteArray pem;
};

// One revoked certificate for TestCa::crl.
struct Revocation {
    quint64 serial = 0;
    QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600);
    int reason = -1; // the entry's reason code; -1: the entry has no reason extension
};

// A certificate authority made at test time: a self-signed root, or an intermediate issued by
// another TestCa. It issues certificates and revocation lists.
//
//   TestCa ca;
//   server.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
//   clientConfiguration.addCaCertificate(ca.certificate().toQSslCertificate());
class TestCa {
public:
    explicit TestCa(
        const QString& commonName = QStringLiteral("Loopback Test CA"), KeyType keyType = KeyType::EcP256);

    const TestCertificate& certificate() const { return m_certificate; }

    // Issues a certificate for `key`, or for a new key of `keyType`.
    TestCertificate issue(const CertificateSpec& wanted, const TestKey& key) const;
    TestCertificate issue(const CertificateSpec& wanted, KeyType keyType = KeyType::EcP256) const;
    // An intermediate CA under this one.
    TestCa intermediate(const QString& commonName, KeyType keyType = KeyType::EcP256) const;

    // A CRL of this CA revoking `revoked`, valid from `thisUpdate` to `nextUpdate`.
    TestCrl crl(const QList<Revocation>& revoked,
        const QDateTime& thisUpdate = QDateTime::currentDateTimeUtc().addSecs(-3600),
        const QDateTime& nextUpdate = QDateTime::currentDateTimeUtc().addDays(7)) const;

private:
    explicit TestCa(const TestCertificate& certificate);
    TestCertificate make(
        const CertificateSpec& wanted, const TestKey& key, const TestCertificate* issuer) const;

    TestCertificate m_certificate;
    std::shared_ptr<quint64> m_nextSerial;
};

// How a PKCS#12 file is protected: today's default (AES-256 with PBKDF2) or the old scheme
// (3DES for the key, RC2-40 for the certificates) that older tools wrote.
enum class Pkcs12Protection { Modern, Legacy };

// A PKCS#12 file holding `certificate`, its private key and the `chain` certificates.
QByteArray makePkcs12(const TestCertificate& certificate, const QString& password,
    const QList<TestCertificate>& chain = {}, const QString& friendlyName = {},
    Pkcs12Protection protection = Pkcs12Protection::Modern);

} // namespace testsupport
