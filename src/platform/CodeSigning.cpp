/*
 * Takes a signed file apart and hands out its payload only after the signature over it has been
 * checked. extractVerified() reads the trailer at the end of the file, finds the CMS block from
 * it, copies the payload into a new private folder, verifies that copy against the certificates of
 * the trust folder and makes it executable as the last step. A failed check ends in reject(),
 * whose exception unwinds the owning pointers, so the OpenSSL objects are freed and the folder
 * with its unverified copy is removed.
 */
#include "platform/CodeSigning.h"

#include "platform/LibCrypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace platform {
namespace {

struct BioFree {
    void operator()(BIO* p) const { ossl::BIO_free(p); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* p) const { ossl::CMS_ContentInfo_free(p); }
};
struct StoreFree {
    void operator()(X509_STORE* p) const { ossl::X509_STORE_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { ossl::X509_free(p); }
};
// The certificates in the stack belong to the CMS structure they came from; what is owned here is
// the stack.
struct SignersFree {
    void operator()(STACK_OF(X509) * p) const { ossl::freeStack(p); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using SignersPtr = std::unique_ptr<STACK_OF(X509), SignersFree>;

constexpr qint64 CopyBlock = 1024 * 1024;

[[noreturn]] void reject(const QString& why)
{
    throw CodeSigningError(why);
}

// The reason OpenSSL gives for its last failure, the queue cleared.
QString openSslReason()
{
    QString reason;
    // OpenSSL hands out the oldest error first, so the text left after the loop is that of the
    // newest.
    while (const unsigned long code = ossl::ERR_get_error()) {
        char text[256];
        ossl::ERR_error_string_n(code, text, sizeof text);
        reason = QString::fromLatin1(text);
    }
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

QString fromFileName(const QString& path)
{
    return QStringLiteral(" (") + QFileInfo(path).fileName() + QLatin1Char(')');
}

// Adds every certificate (PEM, several per file allowed, or DER) of the trust folder.
StorePtr trustStore(const QString& trustFolder)
{
    StorePtr store(ossl::X509_STORE_new());
    if (!store)
        reject(openSslReason());
    // CMS_verify would otherwise test the chain for the S/MIME signing purpose, which a
    // code-signing certificate need not have; carriesCodeSigning() tests the intended use instead.
    ossl::X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    int added = 0;
    const QFileInfoList files = QDir(trustFolder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly) || in.size() > CodeSigning::SignatureBound)
            continue;
        const QByteArray data = in.readAll();
        // The BIO reads data in place, so data has to outlive it.
        BioPtr bio(ossl::BIO_new_mem_buf(data.constData(), static_cast<int>(data.size())));
        while (X509* cert = ossl::PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            X509Ptr owned(cert);
            if (ossl::X509_STORE_add_cert(store.get(), cert) == 1)
                ++added;
        }
        // The same bytes are tried as DER, through a pointer of its own because d2i_X509 moves it
        // forward.
        const unsigned char* der = reinterpret_cast<const unsigned char*>(data.constData());
        if (X509Ptr cert { ossl::d2i_X509(nullptr, &der, static_cast<long>(data.size())) }) {
            if (ossl::X509_STORE_add_cert(store.get(), cert.get()) == 1)
                ++added;
        }
        // The attempt in the wrong format, and the end of the PEM loop, leave errors queued that
        // openSslReason() would report for a later failure.
        ossl::ERR_clear_error();
    }
    if (added == 0)
        reject(QStringLiteral("no trusted certificate in ") + trustFolder);
    return store;
}

bool carriesCodeSigning(X509* cert)
{
    // Both tests are needed: for a certificate without the extension OpenSSL returns a key usage
    // with every bit set, so the second test alone would pass it.
    return (ossl::X509_get_extension_flags(cert) & EXFLAG_XKUSAGE)
        && (ossl::X509_get_extended_key_usage(cert) & XKU_CODE_SIGN);
}

} // namespace

QByteArray CodeSigning::trailerMagic()
{
    // The length is given because the text contains zero bytes; 4 length bytes and these 8 make up
    // TrailerSize.
    return QByteArray("NXSIG\0\1\0", 8);
}

std::unique_ptr<VerifiedPayload> CodeSigning::extractVerified(const QString& signedFile,
    const QString& trustFolder, const QString& parentFolder, const QString& payloadName)
{
    if (payloadName.isEmpty() || payloadName.contains(QLatin1Char('/')))
        reject(QStringLiteral("not a plain file name: ") + payloadName);

    QFile in(signedFile);
    if (!in.open(QIODevice::ReadOnly))
        reject(QStringLiteral("cannot open the signed file: ") + in.errorString());
    const qint64 size = in.size();
    if (size < TrailerSize)
        reject(QStringLiteral("the file carries no signature") + fromFileName(signedFile));
    in.seek(size - TrailerSize);
    const QByteArray trailer = in.read(TrailerSize);
    if (trailer.size() != TrailerSize || trailer.mid(4) != trailerMagic())
        reject(QStringLiteral("the file carries no signature") + fromFileName(signedFile));
    const quint32 cmsLength = qFromLittleEndian<quint32>(trailer.constData());
    if (cmsLength == 0 || cmsLength > SignatureBound || cmsLength > size - TrailerSize)
        reject(QStringLiteral("the signature length is out of bounds"));
    // Example: in a file of 5000 bytes with cmsLength 2000, the payload is 5000 - 12 - 2000 = 2988
    // bytes and the CMS starts at offset 2988.
    const qint64 payloadSize = size - TrailerSize - cmsLength;
    in.seek(payloadSize);
    const QByteArray cmsDer = in.read(cmsLength);
    if (cmsDer.size() != static_cast<qsizetype>(cmsLength))
        reject(QStringLiteral("cannot read the signature: ") + in.errorString());

    // The payload goes into a private folder first; the copy is what gets verified and run.
    if (!QDir().mkpath(parentFolder))
        reject(QStringLiteral("cannot create the folder ") + parentFolder);
    auto folder
        = std::make_unique<QTemporaryDir>(QDir(parentFolder).filePath(QStringLiteral("verified-XXXXXX")));
    if (!folder->isValid())
        reject(QStringLiteral("cannot create a private folder: ") + folder->errorString());
    QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString payloadPath = QDir(folder->path()).filePath(payloadName);
    {
        // The inner block closes the file before OpenSSL opens it by its path.
        QFile out(payloadPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            reject(QStringLiteral("cannot write the payload: ") + out.errorString());
        // No execute permission until the signature has verified.
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        in.seek(0);
        for (qint64 left = payloadSize; left > 0;) {
            const QByteArray block = in.read(qMin(left, CopyBlock));
            // An empty block means that the file ended early or failed to read; without this test
            // the loop would never end.
            if (block.isEmpty() || out.write(block) != block.size())
                reject(QStringLiteral("cannot copy the payload"));
            left -= block.size();
        }
        if (!out.flush())
            reject(QStringLiteral("cannot write the payload: ") + out.errorString());
    }

    const unsigned char* der = reinterpret_cast<const unsigned char*>(cmsDer.constData());
    CmsPtr cms(ossl::d2i_CMS_ContentInfo(nullptr, &der, cmsLength));
    if (!cms)
        reject(QStringLiteral("the signature cannot be read: ") + openSslReason());
    if (!ossl::CMS_is_detached(cms.get()))
        reject(QStringLiteral("the signature is not detached"));
    StorePtr store = trustStore(trustFolder);
    BioPtr content(ossl::BIO_new_file(QFile::encodeName(payloadPath).constData(), "rb"));
    if (!content)
        reject(QStringLiteral("cannot read the payload: ") + openSslReason());
    // CMS_BINARY has the bytes checked as they are, without line-ending translation. No
    // certificates are passed in, so the signer's must be in the CMS itself.
    if (ossl::CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1)
        reject(QStringLiteral("the signature does not verify: ") + openSslReason());
    // The signers are known only once CMS_verify has succeeded, hence this order.
    SignersPtr signers(ossl::CMS_get0_signers(cms.get()));
    if (!signers || ossl::stackSize(signers.get()) == 0)
        reject(QStringLiteral("the signature has no signer"));
    // One signer without the code-signing usage is enough to refuse the file.
    for (int i = 0; i < ossl::stackSize(signers.get()); ++i) {
        if (!carriesCodeSigning(ossl::stackAt(signers.get(), i)))
            reject(QStringLiteral("the signer is not allowed to sign code"));
    }

    if (!QFile::setPermissions(payloadPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        reject(QStringLiteral("cannot make the payload executable"));
    return std::make_unique<VerifiedPayload>(std::move(folder), payloadPath);
}

} // namespace platform
