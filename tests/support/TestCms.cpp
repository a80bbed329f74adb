/*
 * Builds a detached CMS signature with OpenSSL in stages: an empty structure, the signer, an
 * optional replacement certificate and signing time, and last the digest and signature in
 * CMS_final. CMS_PARTIAL keeps the structure open between these stages, so attributes must be
 * added before CMS_final. A failed step throws with the queued OpenSSL errors.
 */
#include "TestCms.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

[[noreturn]] void fail(const char* step)
{
    throw std::runtime_error(std::string("signDetachedCms: ") + step + ": " + openSslErrors().toStdString());
}

} // namespace

QByteArray signDetachedCms(const TestCertificate& signer, const QByteArray& content,
    const QDateTime& signingTime, const TestCertificate* carried)
{
    // CMS_BINARY keeps the content bytes from being converted to CRLF line endings, which would
    // change the digest.
    constexpr unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(nullptr, nullptr, nullptr, nullptr, flags), &CMS_ContentInfo_free);
    if (!cms)
        fail("CMS_sign");
    // CMS_NOCERTS keeps the signer's own certificate out, so that only `carried` is embedded.
    const unsigned signerFlags
        = flags | (carried ? CMS_NOCERTS : 0u) | (signingTime.isValid() ? 0u : unsigned(CMS_NOATTR));
    CMS_SignerInfo* info
        = CMS_add1_signer(cms.get(), signer.get(), signer.key().get(), EVP_sha256(), signerFlags);
    if (!info)
        fail("CMS_add1_signer");
    if (carried && !CMS_add1_cert(cms.get(), carried->get()))
        fail("CMS_add1_cert");
    if (signingTime.isValid()) {
        const std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> time(
            ASN1_TIME_set(nullptr, static_cast<time_t>(signingTime.toSecsSinceEpoch())), &ASN1_TIME_free);
        // Length -1 marks the data as an ASN.1 object to copy, not raw bytes.
        if (!time || !CMS_signed_add1_attr_by_NID(info, NID_pkcs9_signingTime, time->type, time.get(), -1))
            fail("signing time");
    }
    const std::unique_ptr<BIO, decltype(&BIO_free)> data(
        BIO_new_mem_buf(content.constData(), static_cast<int>(content.size())), &BIO_free);
    if (!data || CMS_final(cms.get(), data.get(), nullptr, flags) != 1)
        fail("CMS_final");
    unsigned char* der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0)
        fail("i2d_CMS_ContentInfo");
    // OpenSSL allocated the buffer, so copy it before freeing it.
    QByteArray result(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return result;
}

} // namespace testsupport
