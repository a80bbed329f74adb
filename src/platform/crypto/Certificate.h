#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <openssl/types.h>

#include <memory>

namespace platform::crypto {

inline constexpr quint32 kAsn1BadTag = 0x8009310B; // CRYPT_E_ASN1_BADTAG

// How a distinguished name is written: dotted OIDs ("2.5.4.3=...") or the short names of the
// platform's X.500 form ("CN=...", "S=...", "OID.1.2.3=..." for names it has none for).
enum class NameForm { Oid, X500 };

// One extension of a certificate: its OID and the bytes of its value (inside the octet string).
struct CertificateExtension {
    QString oid;
    QByteArray value;
};

// A decoded X.509 certificate, shared by copies.
class Certificate {
public:
    // DER, PEM, or a PKCS #7 message whose first certificate is taken. Raises ECryptoError
    // (bad ASN.1 tag) for anything else.
    static Certificate decode(const QByteArray& encoded);

    QByteArray encoded() const; // DER
    // The serial number's content octets, most significant first, upper-case hexadecimal: the
    // leading zero octet of a positive number with its high bit set stays ("0080").
    QString serialHex() const;
    QByteArray publicKeyBits() const;
    // SHA-1 of the encoded subject public key info, upper-case hexadecimal.
    QString publicKeyInfoSha1Hex() const;
    // As stored, labelled UTC; invalid when the time cannot be read.
    QDateTime notBefore() const;
    QDateTime notAfter() const;
    // One "name=value" line per attribute, in encoded order; values unquoted.
    QStringList subjectLines(NameForm form) const;
    QStringList issuerLines(NameForm form) const;
    QList<CertificateExtension> extensions() const;
    // The OID of the certificate's signature algorithm.
    QString signatureAlgorithmOid() const;

    X509* get() const { return m_certificate.get(); }

private:
    std::shared_ptr<X509> m_certificate;
};

// The text of an extension value that is a single ASN.1 character string of any kind; raises
// ECryptoError (bad ASN.1 tag) otherwise.
QString decodeStringValue(const QByteArray& value);

// An extension value as one line: the library's rendering of a known extension with its lines
// joined by ", ", the text of a character string, or else its bytes in hexadecimal.
QString formatExtensionValue(const QString& oid, const QByteArray& value);

// The dotted form of an OpenSSL object.
QString oidText(const ASN1_OBJECT* object);

} // namespace platform::crypto
