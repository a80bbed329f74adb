#include "platform/crypto/DetachedSignature.h"

#include "platform/LibCrypto.h"
#include "platform/crypto/ECryptoError.h"

namespace platform::crypto {
namespace {

[[noreturn]] void fail(quint32 code)
{
    ossl::ERR_clear_error();
    raiseCryptoError(code);
}

const EVP_MD* digestOf(X509* certificate)
{
    int digest = NID_undef;
    int publicKey = NID_undef;
    if (!ossl::OBJ_find_sigid_algs(ossl::X509_get_signature_nid(certificate), &digest, &publicKey)
        || digest == NID_undef)
        return nullptr;
    return ossl::digestByNid(digest);
}

} // namespace

QByteArray signDetached(const Certificate& certificate, const PrivateKey& key, const QByteArray& content,
    const QDateTime& signingTime)
{
    X509* x = certificate.get();
    if (!key || ossl::X509_check_private_key(x, key.get()) != 1)
        fail(kBadKey);
    const EVP_MD* digest = digestOf(x);
    if (!digest)
        fail(kUnknownAlgorithm);

    constexpr unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        ossl::CMS_sign(nullptr, nullptr, nullptr, nullptr, flags), ossl::CMS_ContentInfo_free);
    if (!cms)
        fail(kMessageError);
    CMS_SignerInfo* signer = ossl::CMS_add1_signer(cms.get(), x, key.get(), digest, flags);
    if (!signer)
        fail(kMessageError);
    const QDateTime utc(signingTime.date(), signingTime.time(), Qt::UTC);
    const std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> time(
        ossl::ASN1_TIME_set(nullptr, static_cast<time_t>(utc.toSecsSinceEpoch())), ossl::ASN1_TIME_free);
    if (!time
        || !ossl::CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_signingTime, time->type, time.get(), -1))
        fail(kMessageError);

    const std::unique_ptr<BIO, decltype(&BIO_free)> data(
        ossl::BIO_new_mem_buf(content.constData(), static_cast<int>(content.size())), ossl::BIO_free);
    if (!data || !ossl::CMS_final(cms.get(), data.get(), nullptr, CMS_DETACHED | CMS_BINARY))
        fail(kMessageError);
    unsigned char* der = nullptr;
    const int length = ossl::i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0)
        fail(kMessageError);
    QByteArray signature(reinterpret_cast<const char*>(der), length);
    ossl::freeMemory(der);
    return signature;
}

} // namespace platform::crypto
