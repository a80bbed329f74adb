/*
 * Decides a certificate sign-in by a chain of checks, where the first that fails gives the refusal
 * text. The text is decoded to a CMS structure, then the signature, the signer's expiry, the
 * certificate chain and the signing time are checked in that order. The order matters: the signers
 * can be read only after a successful verification, and an expired certificate would otherwise be
 * reported as untrusted.
 */
#include "SignatureCheck.h"

#include "platform/Cp1251.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace fakeexchange {
namespace {

// Ties an OpenSSL object to its free function, so every early return releases it.
template<typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, decltype(Free)>;

constexpr int cryptoServiceProviderType = 99999;

// Reads the signing time from the first signer's signed attributes; an invalid date, which the
// caller refuses, stands for a missing or unreadable one.
QDateTime signingTimeOf(CMS_ContentInfo* cms)
{
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
    if (!signer)
        return {};
    const int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
    if (index < 0)
        return {};
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, index), 0);
    struct tm fields { };
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)
        || !ASN1_TIME_to_tm(value->value.utctime, &fields))
        return {};
    // The tm fields count years from 1900 and months from 0: 124 and 0 give January 2024.
    return QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC);
}

} // namespace

QString refusalOfSignature(const QString& tempKey, const QString& encodedSignature,
    const QList<QByteArray>& trustedPem, const QDateTime& servedTime, int maxSkewSeconds)
{
    const QString badFormat = QStringLiteral("Неверный формат подписи");
    const qsizetype separator = encodedSignature.indexOf(QStringLiteral("!!!"));
    bool numeric = false;
    // A separator at position 0 leaves `numeric` false, so an empty type is refused like a missing
    // separator. In "99999!!!..." the separator is at 5 and the Base64 starts at 8.
    const int providerType = separator > 0 ? encodedSignature.left(separator).toInt(&numeric) : 0;
    if (!numeric)
        return badFormat;
    QByteArray der = QByteArray::fromBase64(encodedSignature.mid(separator + 3).toLatin1());
    // The crypto service hands its signature over as Base64 text, which the client encodes again.
    if (providerType == cryptoServiceProviderType)
        der = QByteArray::fromBase64(der);
    const auto* data = reinterpret_cast<const unsigned char*>(der.constData());
    const Owned<CMS_ContentInfo, CMS_ContentInfo_free> cms(
        d2i_CMS_ContentInfo(nullptr, &data, der.size()), &CMS_ContentInfo_free);
    if (!cms)
        return badFormat;

    const Owned<X509_STORE, X509_STORE_free> store(X509_STORE_new(), &X509_STORE_free);
    for (const QByteArray& pem : trustedPem) {
        const Owned<BIO, BIO_free_all> bio(
            BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), &BIO_free_all);
        while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            // The store takes its own reference, so this one must still be freed.
            X509_STORE_add_cert(store.get(), certificate);
            X509_free(certificate);
        }
    }
    // Reading past the last certificate leaves an error in OpenSSL's queue.
    ERR_clear_error();
    X509_VERIFY_PARAM* parameters = X509_STORE_get0_param(store.get());
    // Without this, CMS_verify would demand a certificate fit for S/MIME signing.
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_ANY);

    const QByteArray content = platform::toCp1251(tempKey);
    const Owned<BIO, BIO_free_all> bio(
        BIO_new_mem_buf(content.constData(), static_cast<int>(content.size())), &BIO_free_all);
    // The signature over the content first, so a tampered text is told apart from a bad chain.
    if (CMS_verify(cms.get(), nullptr, nullptr, bio.get(), nullptr,
            CMS_DETACHED | CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY)
        != 1) {
        ERR_clear_error();
        return QStringLiteral("Подпись временного ключа неверна");
    }
    STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
    X509* signer = signers ? sk_X509_value(signers, 0) : nullptr;
    // Frees only the list; the certificates still belong to `cms`.
    sk_X509_free(signers);
    if (signer && X509_cmp_time(X509_get0_notAfter(signer), nullptr) < 0)
        return QStringLiteral("Срок действия сертификата подписи истёк");
    // The first verification read the content to its end, so the second needs it rewound.
    BIO_reset(bio.get());
    if (CMS_verify(cms.get(), nullptr, store.get(), bio.get(), nullptr, CMS_DETACHED | CMS_BINARY) != 1) {
        ERR_clear_error();
        return QStringLiteral("Сертификат подписи не доверен");
    }
    const QDateTime signedAt = signingTimeOf(cms.get());
    // The skew counts in both directions and its limit is still accepted: with 300, a difference
    // of 300 seconds passes and 301 is refused.
    if (!signedAt.isValid() || qAbs(signedAt.secsTo(servedTime)) > maxSkewSeconds)
        return QStringLiteral("Время подписи расходится со временем сервера");
    return {};
}

} // namespace fakeexchange
