/*
 * Decodes X.509 certificates and extension values with OpenSSL, called through the ossl namespace.
 * Certificate::decode() turns bytes into an object that owns an X509, and the accessors read from
 * it and return Qt copies that do not depend on its lifetime. Buffers that OpenSSL allocates are
 * copied and then freed in the same function. The free functions at the end need no certificate:
 * they turn the raw bytes of an extension, as extensions() returns them, into text.
 */
#include "platform/crypto/Certificate.h"

#include "platform/LibCrypto.h"
#include "platform/crypto/ECryptoError.h"

#include <QHash>

namespace platform::crypto {
namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// The BIO reads the bytes where they are, without a copy, so the array must outlive the returned
// Bio.
Bio memoryBio(const QByteArray& bytes)
{
    return Bio(ossl::BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())), ossl::BIO_free);
}

// Tries DER, then PEM, then a PKCS#7 signed message, and returns an X509 the caller must free, or
// null. Failed attempts leave entries in OpenSSL's error queue, which decode() clears.
X509* decodeX509(const QByteArray& encoded)
{
    const auto* data = reinterpret_cast<const unsigned char*>(encoded.constData());
    // d2i_X509 moves the pointer past what it read, so comparing it with the end refuses a
    // certificate followed by further bytes. The else branch frees such a certificate; X509_free
    // does nothing for null.
    if (X509* certificate = ossl::d2i_X509(nullptr, &data, encoded.size());
        certificate && data == reinterpret_cast<const unsigned char*>(encoded.constData()) + encoded.size())
        return certificate;
    else
        ossl::X509_free(certificate);
    // The marker may stand anywhere, since PEM reading skips text in front of the block.
    if (encoded.contains("-----BEGIN")) {
        const Bio bio = memoryBio(encoded);
        if (X509* certificate = ossl::PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
            return certificate;
    }
    // The first attempt may have moved the pointer, so it is set back to the start.
    data = reinterpret_cast<const unsigned char*>(encoded.constData());
    const std::unique_ptr<PKCS7, decltype(&PKCS7_free)> message(
        ossl::d2i_PKCS7(nullptr, &data, encoded.size()), ossl::PKCS7_free);
    // The content is a union chosen by the message type, so the type must be tested before d.sign
    // is read. The first certificate is duplicated because the message frees its own when it goes
    // out of scope.
    if (message && ossl::OBJ_obj2nid(message->type) == NID_pkcs7_signed && message->d.sign
        && message->d.sign->cert && ossl::stackSize(message->d.sign->cert) > 0)
        return ossl::X509_dup(ossl::stackAt(message->d.sign->cert, 0));
    return nullptr;
}

QString hex(const unsigned char* data, int size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), size).toHex().toUpper());
}

QString asn1Text(const ASN1_STRING* value)
{
    unsigned char* utf8 = nullptr;
    const int length = ossl::ASN1_STRING_to_UTF8(&utf8, value);
    // A negative length means that nothing was allocated. The empty result looks the same to
    // callers as an empty value.
    if (length < 0)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    ossl::freeMemory(utf8);
    return text;
}

// The short names of the platform's X.500 name form.
const QHash<QString, QString>& x500Names()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("2.5.4.3"), QStringLiteral("CN") },
        { QStringLiteral("2.5.4.7"), QStringLiteral("L") },
        { QStringLiteral("2.5.4.10"), QStringLiteral("O") },
        { QStringLiteral("2.5.4.11"), QStringLiteral("OU") },
        { QStringLiteral("1.2.840.113549.1.9.1"), QStringLiteral("E") },
        { QStringLiteral("2.5.4.6"), QStringLiteral("C") },
        { QStringLiteral("2.5.4.8"), QStringLiteral("S") },
        { QStringLiteral("2.5.4.9"), QStringLiteral("STREET") },
        { QStringLiteral("2.5.4.12"), QStringLiteral("T") },
        { QStringLiteral("2.5.4.42"), QStringLiteral("G") },
        { QStringLiteral("2.5.4.43"), QStringLiteral("I") },
        { QStringLiteral("2.5.4.4"), QStringLiteral("SN") },
        { QStringLiteral("0.9.2342.19200300.100.1.25"), QStringLiteral("DC") },
        { QStringLiteral("2.5.4.5"), QStringLiteral("SERIALNUMBER") },
        { QStringLiteral("2.5.4.17"), QStringLiteral("PostalCode") },
        { QStringLiteral("2.5.4.13"), QStringLiteral("Description") },
        { QStringLiteral("2.5.4.18"), QStringLiteral("POBox") },
        { QStringLiteral("2.5.4.20"), QStringLiteral("Phone") },
        { QStringLiteral("2.5.4.46"), QStringLiteral("dnQualifier") },
        { QStringLiteral("0.9.2342.19200300.100.1.1"), QStringLiteral("UID") },
    };
    return names;
}

// Attributes of one relative name share a line, joined by " + ".
QStringList nameLines(const X509_NAME* name, NameForm form)
{
    QStringList lines;
    int previousSet = -1;
    for (int i = 0; i < ossl::X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = ossl::X509_NAME_get_entry(name, i);
        const QString oid = oidText(ossl::X509_NAME_ENTRY_get_object(entry));
        QString key = oid;
        if (form == NameForm::X500)
            key = x500Names().value(oid, QStringLiteral("OID.") + oid);
        const QString part = key + QLatin1Char('=') + asn1Text(ossl::X509_NAME_ENTRY_get_data(entry));
        // The index of the relative name the entry belongs to; entries of one relative name follow
        // each other. Indexes 0, 1, 1, 2 give three lines, the second holding two attributes.
        const int set = ossl::X509_NAME_ENTRY_set(entry);
        if (set == previousSet && !lines.isEmpty())
            lines.last() += QStringLiteral(" + ") + part;
        else
            lines.append(part);
        previousSet = set;
    }
    return lines;
}

QDateTime timeOf(const ASN1_TIME* time)
{
    struct tm fields { };
    // Null has to be caught first, because ASN1_TIME_to_tm takes it to mean the current time. An
    // absent or unreadable time gives an invalid QDateTime.
    if (!time || !ossl::ASN1_TIME_to_tm(time, &fields))
        return {};
    // struct tm counts years from 1900 and months from 0: 124 and 0 stand for January 2024.
    return QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC);
}

} // namespace

QString oidText(const ASN1_OBJECT* object)
{
    char buffer[128];
    // The last argument asks for the dotted number even where OpenSSL knows a name. The result is
    // the full length needed, so 128 or more means the buffer holds a cut text, and nothing is
    // returned in its place.
    const int length = ossl::OBJ_obj2txt(buffer, sizeof buffer, object, 1);
    if (length <= 0 || length >= static_cast<int>(sizeof buffer))
        return {};
    return QString::fromLatin1(buffer, length);
}

Certificate Certificate::decode(const QByteArray& encoded)
{
    X509* certificate = encoded.isEmpty() ? nullptr : decodeX509(encoded);
    // Cleared on success as well: a PEM certificate has already failed as DER, and that error
    // would otherwise be taken for one of a later call.
    ossl::ERR_clear_error();
    if (!certificate)
        raiseMalformed(MalformedObject::Certificate);
    Certificate result;
    result.m_certificate.reset(certificate, ossl::X509_free);
    return result;
}

QByteArray Certificate::encoded() const
{
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, and it must be freed here once
    // copied. serialHex() and publicKeyInfoSha1Hex() work the same way.
    const int length = ossl::i2d_X509(get(), &der);
    if (length <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    ossl::freeMemory(der);
    return bytes;
}

QString Certificate::serialHex() const
{
    unsigned char* der = nullptr;
    // The number is encoded as a DER INTEGER and its header is then skipped, which keeps the sign
    // byte: serial 128 is encoded as 02 02 00 80 and gives "0080".
    const int length = ossl::i2d_ASN1_INTEGER(ossl::X509_get0_serialNumber(get()), &der);
    if (length <= 0)
        return {};
    const unsigned char* content = der;
    long contentLength = 0;
    int tag = 0;
    int tagClass = 0;
    QString text;
    // ASN1_get_object moves content past the tag and length and sets bit 0x80 on an error. der
    // keeps the start of the buffer, which is needed to free it.
    if (!(ossl::ASN1_get_object(&content, &contentLength, &tag, &tagClass, length) & 0x80))
        text = hex(content, static_cast<int>(contentLength));
    ossl::freeMemory(der);
    return text;
}

QByteArray Certificate::publicKeyBits() const
{
    // Points into the certificate, so it is copied and not freed.
    const ASN1_BIT_STRING* bits = ossl::X509_get0_pubkey_bitstr(get());
    if (!bits)
        return {};
    return QByteArray(
        reinterpret_cast<const char*>(ossl::ASN1_STRING_get0_data(bits)), ossl::ASN1_STRING_length(bits));
}

QString Certificate::publicKeyInfoSha1Hex() const
{
    unsigned char* der = nullptr;
    // Covers the whole key structure, algorithm identifier included, whereas publicKeyBits()
    // returns the key bits alone; a hash of those would differ.
    const int length = ossl::i2d_X509_PUBKEY(ossl::X509_get_X509_PUBKEY(get()), &der);
    if (length <= 0)
        raiseMalformed(MalformedObject::Certificate);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const bool done = ossl::EVP_Digest(
        der, static_cast<size_t>(length), digest, &digestLength, ossl::EVP_sha1(), nullptr);
    // Freed before the result is tested, so an error raised below does not leak the buffer.
    ossl::freeMemory(der);
    if (!done)
        raiseCryptoError(0x80090020); // NTE_FAIL
    return hex(digest, static_cast<int>(digestLength));
}

QDateTime Certificate::notBefore() const
{
    return timeOf(ossl::X509_get0_notBefore(get()));
}

QDateTime Certificate::notAfter() const
{
    return timeOf(ossl::X509_get0_notAfter(get()));
}

QStringList Certificate::subjectLines(NameForm form) const
{
    return nameLines(ossl::X509_get_subject_name(get()), form);
}

QStringList Certificate::issuerLines(NameForm form) const
{
    return nameLines(ossl::X509_get_issuer_name(get()), form);
}

QList<CertificateExtension> Certificate::extensions() const
{
    QList<CertificateExtension> result;
    for (int i = 0; i < ossl::X509_get_ext_count(get()); ++i) {
        X509_EXTENSION* extension = ossl::X509_get_ext(get(), i);
        // The content of the octet string, without its own tag and length: the form
        // decodeStringValue() and formatExtensionValue() take.
        const ASN1_OCTET_STRING* value = ossl::X509_EXTENSION_get_data(extension);
        result.append({ oidText(ossl::X509_EXTENSION_get_object(extension)),
            QByteArray(reinterpret_cast<const char*>(ossl::ASN1_STRING_get0_data(value)),
                ossl::ASN1_STRING_length(value)) });
    }
    return result;
}

QString Certificate::signatureAlgorithmOid() const
{
    const X509_ALGOR* algorithm = nullptr;
    // A null argument leaves out the part that is not wanted, here the signature itself. The
    // algorithm and its object still belong to the certificate.
    ossl::X509_get0_signature(nullptr, &algorithm, get());
    const ASN1_OBJECT* object = nullptr;
    ossl::X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    return object ? oidText(object) : QString();
}

QString decodeStringValue(const QByteArray& value)
{
    const auto* data = reinterpret_cast<const unsigned char*>(value.constData());
    const std::unique_ptr<ASN1_TYPE, decltype(&ASN1_TYPE_free)> decoded(
        ossl::d2i_ASN1_TYPE(nullptr, &data, value.size()), ossl::ASN1_TYPE_free);
    ossl::ERR_clear_error();
    // The value must be used up to its last byte: 0C 02 68 69 is the UTF-8 string "hi", and the
    // same bytes with one more behind them are malformed.
    const bool whole = data == reinterpret_cast<const unsigned char*>(value.constData()) + value.size();
    if (!decoded || !whole)
        raiseMalformed(MalformedObject::Certificate);
    switch (decoded->type) {
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_BMPSTRING:
    case V_ASN1_UNIVERSALSTRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_NUMERICSTRING: return asn1Text(decoded->value.asn1_string);
    default: raiseMalformed(MalformedObject::Certificate);
    }
}

QString formatExtensionValue(const QString& oid, const QByteArray& value)
{
    // Rebuilds an extension from its parts so that OpenSSL's own printer can be used. The 1 admits
    // dotted numbers only; text that is none gives null and leads to the fallbacks below.
    const std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(
        ossl::OBJ_txt2obj(oid.toLatin1().constData(), 1), ossl::ASN1_OBJECT_free);
    const std::unique_ptr<ASN1_OCTET_STRING, decltype(&ASN1_OCTET_STRING_free)> data(
        ossl::ASN1_OCTET_STRING_new(), ossl::ASN1_OCTET_STRING_free);
    if (object && data
        && ossl::ASN1_OCTET_STRING_set(data.get(), reinterpret_cast<const unsigned char*>(value.constData()),
            static_cast<int>(value.size()))) {
        // The extension takes copies of the object and the data, so the pointers above still own
        // and free theirs.
        const std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(
            ossl::X509_EXTENSION_create_by_OBJ(nullptr, object.get(), 0, data.get()),
            ossl::X509_EXTENSION_free);
        const Bio bio(ossl::BIO_new(ossl::BIO_s_mem()), ossl::BIO_free);
        // With flags 0 the printer fails for an extension type it does not know, and the value
        // goes on to the fallbacks.
        if (extension && ossl::X509V3_EXT_print(bio.get(), extension.get(), 0, 0) > 0) {
            char* text = nullptr;
            // The text lies in the BIO's memory and has no terminating zero, so it is read by
            // length while the BIO exists.
            const long length = ossl::memoryData(bio.get(), &text);
            QStringList lines;
            // The printer may spread a value over indented lines; "a", an empty line and "  b"
            // become "a, b".
            for (const QString& line :
                QString::fromUtf8(text, static_cast<int>(length)).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    lines.append(line.trimmed());
            ossl::ERR_clear_error();
            return lines.join(QStringLiteral(", "));
        }
    }
    ossl::ERR_clear_error();
    try {
        return decodeStringValue(value);
    } catch (const ECryptoError&) {
        // not a character string: its bytes are shown
    }
    QStringList bytes;
    // The bytes 05 00 decode as an ASN.1 NULL, not a string, and so end up here as "05 00". The
    // cast keeps a byte such as FF from being sign-extended to ffffffff where char is signed.
    for (const char byte : value)
        bytes.append(QString::asprintf("%02x", static_cast<unsigned char>(byte)));
    return bytes.join(QLatin1Char(' '));
}

} // namespace platform::crypto
