/*
 * Turns a CertificateSpec into a signed X.509 certificate, and makes CRLs and PKCS#12 files from
 * the results. Roots, intermediates and end certificates all go through TestCa::make, where a null
 * issuer means that the new certificate signs itself. Copies of a TestCertificate share the
 * OpenSSL objects, and copies of a TestCa share one serial counter, from which both certificate
 * serials and CRL numbers are drawn. Failures reported through fail carry the queued OpenSSL
 * errors.
 */
#include "TestPki.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace testsupport {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("test PKI: " + what + ": " + openSslErrors().toStdString());
}

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Runs an OpenSSL writer against a memory BIO and copies the bytes out before the BIO is freed.
// `write` takes the BIO and returns zero on failure; `what` only completes the error text.
template<typename Write> QByteArray written(Write write, const char* what)
{
    const Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!write(bio.get()))
        fail(std::string("cannot write ") + what);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

void setTime(ASN1_TIME* field, const QDateTime& when)
{
    // The time is passed as seconds since the epoch, so the time zone of `when` does not matter
    // and milliseconds are dropped. OpenSSL picks UTCTime for years up to 2049 and GeneralizedTime
    // from 2050.
    if (!ASN1_TIME_set(field, static_cast<time_t>(when.toSecsSinceEpoch())))
        fail("cannot set a time");
}

// Adds one extension in OpenSSL's configuration syntax ("critical,CA:TRUE").
void addExtension(X509* certificate, X509V3_CTX* context, int nid, const QByteArray& value)
{
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.constData());
    if (!extension)
        fail("cannot make extension " + std::string(OBJ_nid2sn(nid)) + " = " + value.toStdString());
    const int added = X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so this one is freed whether or not the call succeeded, and
    // before fail can throw.
    X509_EXTENSION_free(extension);
    if (!added)
        fail("cannot add an extension");
}

// Lists the set bits in OpenSSL's syntax, marked critical. For example, KeyCertSign | CrlSign is
// 32 + 64 = 96 and gives "critical,keyCertSign,cRLSign". None would leave just "critical" without
// a usage, so make skips the extension in that case.
QByteArray keyUsageText(KeyUsage usage)
{
    static const QList<QPair<KeyUsage, QByteArray>> names {
        { KeyUsage::DigitalSignature, "digitalSignature" },
        { KeyUsage::NonRepudiation, "nonRepudiation" },
        { KeyUsage::KeyEncipherment, "keyEncipherment" },
        { KeyUsage::DataEncipherment, "dataEncipherment" },
        { KeyUsage::KeyAgreement, "keyAgreement" },
        { KeyUsage::KeyCertSign, "keyCertSign" },
        { KeyUsage::CrlSign, "cRLSign" },
    };
    QByteArrayList parts { "critical" };
    for (const auto& [bit, name] : names) {
        if (static_cast<unsigned>(usage) & static_cast<unsigned>(bit))
            parts.append(name);
    }
    return parts.join(',');
}

QByteArray altNames(const CertificateSpec& wanted)
{
    QByteArrayList parts;
    for (const QString& name : wanted.dnsNames)
        parts.append("DNS:" + name.toUtf8());
    for (const QString& address : wanted.ipAddresses)
        parts.append("IP:" + address.toUtf8());
    for (const QString& email : wanted.emails)
        parts.append("email:" + email.toUtf8());
    return parts.join(',');
}

} // namespace

CertificateSpec CertificateSpec::named(const QString& commonName)
{
    CertificateSpec wanted;
    wanted.subject.append({ "CN", commonName });
    return wanted;
}

CertificateSpec CertificateSpec::tlsServer(const QString& commonName)
{
    CertificateSpec wanted = named(commonName);
    wanted.dnsNames = { QStringLiteral("localhost") };
    wanted.ipAddresses = { QStringLiteral("127.0.0.1") };
    wanted.keyUsage = KeyUsage::DigitalSignature | KeyUsage::KeyEncipherment;
    wanted.extendedKeyUsage = { "serverAuth" };
    return wanted;
}

CertificateSpec& CertificateSpec::field(const QByteArray& name, const QString& value)
{
    // Appends without replacing, so a field name may occur more than once, and returns the object
    // for chained calls.
    subject.append({ name, value });
    return *this;
}

CertificateSpec& CertificateSpec::stringExtension(const QByteArray& oid, const QString& text, bool bmp)
{
    QByteArray content;
    if (bmp) {
        // A BMPString holds big-endian 16-bit units: U+042F becomes the bytes 04 2F. The loop runs
        // over UTF-16 units, so a character beyond U+FFFF is written as its two surrogates.
        for (const QChar unit : text) {
            content.append(static_cast<char>(unit.unicode() >> 8));
            content.append(static_cast<char>(unit.unicode() & 0xFF));
        }
    } else {
        content = text.toUtf8();
    }
    const std::unique_ptr<ASN1_STRING, decltype(&ASN1_STRING_free)> value(
        ASN1_STRING_type_new(bmp ? V_ASN1_BMPSTRING : V_ASN1_UTF8STRING), &ASN1_STRING_free);
    if (!value || !ASN1_STRING_set(value.get(), content.constData(), static_cast<int>(content.size())))
        fail("cannot make a string value");
    // This ASN1_TYPE only borrows the string, which `value` still owns and frees, so it must not
    // be freed itself. Encoding through it adds the tag and length: U+042F gives 1E 02 04 2F as a
    // BMPString and 0C 02 D0 AF as a UTF8String.
    ASN1_TYPE any {};
    any.type = ASN1_STRING_type(value.get());
    any.value.asn1_string = value.get();
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_TYPE(&any, &der);
    if (length <= 0)
        fail("cannot encode a string value");
    extensions.append({ oid, QByteArray(reinterpret_cast<const char*>(der), length) });
    OPENSSL_free(der);
    return *this;
}

CertificateSpec& CertificateSpec::extension(const QByteArray& oid, const QByteArray& der)
{
    // The bytes are taken as the finished value; no tag or length is added, unlike in
    // stringExtension.
    extensions.append({ oid, der });
    return *this;
}

QByteArray TestCertificate::pem() const
{
    return written([this](BIO* bio) { return PEM_write_bio_X509(bio, get()); }, "a certificate");
}

QByteArray TestCertificate::der() const
{
    return written([this](BIO* bio) { return i2d_X509_bio(bio, get()); }, "a certificate");
}

QSslCertificate TestCertificate::toQSslCertificate() const
{
    return QSslCertificate(der(), QSsl::Der);
}

quint64 TestCertificate::serial() const
{
    uint64_t value = 0;
    // Certificates from make have serials set from a quint64, so the value fits here.
    ASN1_INTEGER_get_uint64(&value, X509_get0_serialNumber(get()));
    return value;
}

TlsIdentity TestCertificate::tlsIdentity(const QList<TestCertificate>& chain) const
{
    TlsIdentity identity { toQSslCertificate(), m_key.toQSslKey(), {} };
    // Keeps the order of `chain`; the certificate itself is passed separately and is not repeated
    // in it.
    for (const TestCertificate& link : chain)
        identity.chain.append(link.toQSslCertificate());
    return identity;
}

// The counter must exist before make runs, because make draws the root's own serial from it. The
// root therefore gets serial 1, and the first certificate it issues without an explicit serial
// gets 2.
TestCa::TestCa(const QString& commonName, KeyType keyType)
    : m_nextSerial(std::make_shared<quint64>(1))
{
    CertificateSpec wanted = CertificateSpec::named(commonName);
    wanted.ca = true;
    wanted.keyUsage = KeyUsage::KeyCertSign | KeyUsage::CrlSign;
    // A year outlasts the 30-day default of issued certificates, so the CA does not expire before
    // them.
    wanted.notAfter = QDateTime::currentDateTimeUtc().addYears(1);
    m_certificate = make(wanted, TestKey::generate(keyType), nullptr);
}

TestCertificate TestCa::issue(const CertificateSpec& wanted, const TestKey& key) const
{
    return make(wanted, key, &m_certificate);
}

TestCertificate TestCa::issue(const CertificateSpec& wanted, KeyType keyType) const
{
    return issue(wanted, TestKey::generate(keyType));
}

TestCa TestCa::intermediate(const QString& commonName, KeyType keyType) const
{
    CertificateSpec wanted = CertificateSpec::named(commonName);
    wanted.ca = true;
    wanted.keyUsage = KeyUsage::KeyCertSign | KeyUsage::CrlSign;
    wanted.notAfter = QDateTime::currentDateTimeUtc().addYears(1);
    // The intermediate's own serial comes from this CA's counter, while the new TestCa numbers
    // what it issues by itself.
    return TestCa(issue(wanted, TestKey::generate(keyType)));
}

// Wraps an already issued CA certificate. Serials need to be unique only within one issuer, so
// this CA starts a fresh counter at 1.
TestCa::TestCa(const TestCertificate& certificate)
    : m_certificate(certificate)
    , m_nextSerial(std::make_shared<quint64>(1))
{
}

// Makes a certificate for `key`, signed by `issuer` (self-signed when null).
TestCertificate TestCa::make(
    const CertificateSpec& wanted, const TestKey& key, const TestCertificate* issuer) const
{
    TestCertificate result;
    result.m_key = key;
    result.m_certificate.reset(X509_new(), &X509_free);
    X509* x = result.get();
    // An explicit serial does not advance the counter, so it can coincide with a later automatic
    // one: on a fresh root, an explicit 2 is followed by an automatic 2. The counter sits behind a
    // pointer, which lets this const method advance it.
    const quint64 serial = wanted.serial != 0 ? wanted.serial : (*m_nextSerial)++;
    if (!X509_set_version(x, X509_VERSION_3) || !ASN1_INTEGER_set_uint64(X509_get_serialNumber(x), serial))
        fail("cannot set version and serial");
    setTime(X509_getm_notBefore(x), wanted.notBefore);
    setTime(X509_getm_notAfter(x), wanted.notAfter);

    X509_NAME* subject = X509_get_subject_name(x);
    for (const auto& [name, value] : wanted.subject) {
        const QByteArray text = value.toUtf8();
        // The first -1 takes the length from the terminating NUL, the second appends at the end,
        // and 0 starts a new RDN, so the fields keep the order of the spec.
        if (!X509_NAME_add_entry_by_txt(subject, name.constData(), MBSTRING_UTF8,
                reinterpret_cast<const unsigned char*>(text.constData()), -1, -1, 0))
            fail("cannot add subject field " + name.toStdString());
    }
    // A self-signed certificate copies its issuer name from its own subject, so the subject fields
    // must be complete by now.
    X509* signer = issuer ? issuer->get() : x;
    if (!X509_set_issuer_name(x, X509_get_subject_name(signer)) || !X509_set_pubkey(x, key.get()))
        fail("cannot set issuer and key");

    X509V3_CTX context;
    // The context supplies the certificates that the values below refer to. "hash" is computed
    // from the subject's public key, so the key must already be set, and "keyid:always" copies the
    // key identifier of the issuer. A root gets no authority key identifier.
    X509V3_set_ctx(&context, signer, x, nullptr, nullptr, 0);
    addExtension(x, &context, NID_basic_constraints, wanted.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(x, &context, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(x, &context, NID_authority_key_identifier, "keyid:always");
    if (wanted.keyUsage != KeyUsage::None)
        addExtension(x, &context, NID_key_usage, keyUsageText(wanted.keyUsage));
    if (!wanted.extendedKeyUsage.isEmpty())
        addExtension(x, &context, NID_ext_key_usage, QByteArrayList(wanted.extendedKeyUsage).join(','));
    if (const QByteArray names = altNames(wanted); !names.isEmpty())
        addExtension(x, &context, NID_subject_alt_name, names);
    // Each address needs its own prefix: a list of a and b becomes "URI:a,URI:b".
    if (!wanted.crlDistributionPoints.isEmpty())
        addExtension(x, &context, NID_crl_distribution_points,
            "URI:" + wanted.crlDistributionPoints.join(QStringLiteral(",URI:")).toUtf8());

    for (const auto& [oid, der] : wanted.extensions) {
        // The flag 1 accepts only dotted numeric OIDs, not names. The DER bytes go into the octet
        // string without being parsed, so a test can also store a malformed value.
        const std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(
            OBJ_txt2obj(oid.constData(), 1), &ASN1_OBJECT_free);
        const std::unique_ptr<ASN1_OCTET_STRING, decltype(&ASN1_OCTET_STRING_free)> value(
            ASN1_OCTET_STRING_new(), &ASN1_OCTET_STRING_free);
        if (!object || !value
            || !ASN1_OCTET_STRING_set(value.get(), reinterpret_cast<const unsigned char*>(der.constData()),
                static_cast<int>(der.size())))
            fail("cannot make extension " + oid.toStdString());
        // The 0 makes the extension non-critical.
        X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object.get(), 0, value.get());
        const int added = extension ? X509_add_ext(x, extension, -1) : 0;
        // The certificate holds its own copy, and X509_EXTENSION_free accepts null, so this also
        // covers a failed creation.
        X509_EXTENSION_free(extension);
        if (!added)
            fail("cannot add extension " + oid.toStdString());
    }

    // Signing comes last because the signature covers all the fields and extensions set above; a
    // change after it would make the signature invalid.
    const TestKey& signingKey = issuer ? issuer->key() : key;
    if (!X509_sign(x, signingKey.get(), EVP_sha256()))
        fail("cannot sign the certificate");
    return result;
}

// Builds a version 2 CRL in the CA's name: header, entries, extensions, then the signature over
// all of them. An empty `revoked` gives a valid CRL without entries.
TestCrl TestCa::crl(
    const QList<Revocation>& revoked, const QDateTime& thisUpdate, const QDateTime& nextUpdate) const
{
    const std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> list(X509_CRL_new(), &X509_CRL_free);
    X509_CRL* c = list.get();
    const std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> time(ASN1_TIME_new(), &ASN1_TIME_free);
    if (!X509_CRL_set_version(c, X509_CRL_VERSION_2)
        || !X509_CRL_set_issuer_name(c, X509_get_subject_name(m_certificate.get())))
        fail("cannot start a CRL");
    // One time object serves both dates and each entry, because the setters store copies of it.
    setTime(time.get(), thisUpdate);
    X509_CRL_set1_lastUpdate(c, time.get());
    setTime(time.get(), nextUpdate);
    X509_CRL_set1_nextUpdate(c, time.get());
    for (const Revocation& revocation : revoked) {
        X509_REVOKED* entry = X509_REVOKED_new();
        ASN1_INTEGER* serial = ASN1_INTEGER_new();
        ASN1_INTEGER_set_uint64(serial, revocation.serial);
        setTime(time.get(), revocation.when);
        X509_REVOKED_set_serialNumber(entry, serial);
        X509_REVOKED_set_revocationDate(entry, time.get());
        ASN1_INTEGER_free(serial);
        // A negative reason leaves the extension out, while 0 is written as an explicit reason
        // code.
        if (revocation.reason >= 0) {
            ASN1_ENUMERATED* reason = ASN1_ENUMERATED_new();
            ASN1_ENUMERATED_set(reason, revocation.reason);
            X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, reason, 0, 0);
            ASN1_ENUMERATED_free(reason);
        }
        // Hands the entry over to the CRL, which frees it later, so it must not be freed here. The
        // serial and reason objects above were only copied and are freed.
        X509_CRL_add0_revoked(c, entry);
    }
    // Puts the entries in serial number order, which has to happen before signing.
    X509_CRL_sort(c);

    X509V3_CTX context;
    // The CA certificate is the issuer here, so the identifier added to the CRL matches the one in
    // the certificates it issues.
    X509V3_set_ctx(&context, m_certificate.get(), nullptr, nullptr, c, 0);
    X509_EXTENSION* authorityKey
        = X509V3_EXT_conf_nid(nullptr, &context, NID_authority_key_identifier, "keyid:always");
    if (!authorityKey || !X509_CRL_add_ext(c, authorityKey, -1))
        fail("cannot add the CRL's authority key identifier");
    X509_EXTENSION_free(authorityKey);
    ASN1_INTEGER* number = ASN1_INTEGER_new();
    // The CRL number uses up a value of the serial counter, so a later CRL has a higher number. On
    // a fresh root, the first CRL gets number 2 and the next automatic certificate serial is 3.
    ASN1_INTEGER_set_uint64(number, (*m_nextSerial)++);
    X509_CRL_add1_ext_i2d(c, NID_crl_number, number, 0, 0);
    ASN1_INTEGER_free(number);
    if (!X509_CRL_sign(c, m_certificate.key().get(), EVP_sha256()))
        fail("cannot sign the CRL");

    // The order matches TestCrl: DER first, then PEM. Both encode the same signed list.
    return { written([c](BIO* bio) { return i2d_X509_CRL_bio(bio, c); }, "a CRL"),
        written([c](BIO* bio) { return PEM_write_bio_X509_CRL(bio, c); }, "a CRL") };
}

QByteArray makePkcs12(const TestCertificate& certificate, const QString& password,
    const QList<TestCertificate>& chain, const QString& friendlyName, Pkcs12Protection protection)
{
    int keyCipher = 0; // 0: OpenSSL's default
    int certificateCipher = 0;
    if (protection == Pkcs12Protection::Legacy) {
        // RC2 lives in the legacy provider; loading a provider explicitly drops the implicit default.
        // Both stay loaded for the rest of the process (held here, so they are not a leak).
        static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // A static is initialised once, so a failed load leaves a null pointer and later legacy
        // requests throw as well.
        static OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
        if (!legacy || !standard)
            fail("cannot load the legacy provider");
        keyCipher = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
        certificateCipher = NID_pbe_WithSHA1And40BitRC2_CBC;
    }
    // The stack only borrows the certificates in `chain`. sk_X509_free releases the stack alone;
    // freeing its elements too would destroy certificates that the TestCertificate objects still
    // own.
    const std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> others(
        sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_free(s); });
    for (const TestCertificate& link : chain)
        sk_X509_push(others.get(), link.get());
    const QByteArray pass = password.toUtf8();
    const QByteArray name = friendlyName.toUtf8();
    const std::unique_ptr<PKCS12, decltype(&PKCS12_free)> file(
        PKCS12_create(pass.constData(), name.isEmpty() ? nullptr : name.constData(), certificate.key().get(),
            certificate.get(), others.get(), keyCipher, certificateCipher, 0, 0, 0),
        &PKCS12_free);
    if (!file)
        fail("cannot make a PKCS#12 file");
    return written([&file](BIO* bio) { return i2d_PKCS12_bio(bio, file.get()); }, "a PKCS#12 file");
}

} // namespace testsupport
