/*
 * Builds installers that carry their signature at the end: payload, detached CMS signature in DER,
 * signature length, then a fixed eight-byte marker. signedInstaller signs the payload and passes
 * the result on to withSignatureBlock, which can also be given other signature bytes.
 */
#include "SignedInstaller.h"

#include "support/TestKey.h"

#include <QtEndian>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace fakes {

testsupport::CertificateSpec signerSpec(const QList<QByteArray>& extendedKeyUsage)
{
    testsupport::CertificateSpec wanted
        = testsupport::CertificateSpec::named(QStringLiteral("Release Signer"));
    wanted.keyUsage = testsupport::KeyUsage::DigitalSignature;
    wanted.extendedKeyUsage = extendedKeyUsage;
    return wanted;
}

QByteArray detachedSignature(const QByteArray& payload, const testsupport::TestCertificate& signer,
    const QList<testsupport::TestCertificate>& chain)
{
    // The BIO reads the payload in place without a copy, so the payload must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> data(
        BIO_new_mem_buf(payload.constData(), static_cast<int>(payload.size())), &BIO_free);
    // Frees the stack but not its certificates, which still belong to the chain's TestCertificate
    // objects.
    struct StackFree {
        void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
    };
    std::unique_ptr<STACK_OF(X509), StackFree> certificates(sk_X509_new_null());
    for (const testsupport::TestCertificate& certificate : chain)
        sk_X509_push(certificates.get(), certificate.get());
    // CMS_BINARY signs the bytes as they are, without converting line endings, and CMS_DETACHED
    // leaves the payload out of the result.
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(signer.get(), signer.key().get(), certificates.get(), data.get(), CMS_BINARY | CMS_DETACHED),
        &CMS_ContentInfo_free);
    if (!cms)
        throw std::runtime_error("CMS_sign failed: " + testsupport::openSslErrors().toStdString());
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the output, which is copied and then freed below.
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0)
        throw std::runtime_error("i2d_CMS_ContentInfo failed: " + testsupport::openSslErrors().toStdString());
    const QByteArray signature(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return signature;
}

QByteArray withSignatureBlock(const QByteArray& payload, const QByteArray& signature)
{
    char length[4];
    qToLittleEndian<quint32>(static_cast<quint32>(signature.size()), length);
    // The explicit 8 keeps the null bytes, where a plain literal would end after NXSIG. A
    // signature of 1000 bytes has the length E8 03 00 00 and adds 1012 bytes in all.
    return payload + signature + QByteArray(length, 4) + QByteArray("NXSIG\0\1\0", 8);
}

QByteArray signedInstaller(const QByteArray& payload, const testsupport::TestCertificate& signer,
    const QList<testsupport::TestCertificate>& chain)
{
    return withSignatureBlock(payload, detachedSignature(payload, signer, chain));
}

} // namespace fakes
