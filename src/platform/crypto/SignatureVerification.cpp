/*
 * Verifies detached CMS signatures, checks certificate chains and looks certificates up in a
 * folder of revocation lists. verifyDetachedSignature() checks the signature values and hands back
 * the signer and the carried certificates; whether these are trusted is a separate question for
 * checkCertificateChain(), which reports faults as trust-error bits instead of raising them.
 * checkRevocationFolder() reads the same kind of folder as the chain check but builds no chain: it
 * weighs each list against one given issuer. OpenSSL objects are held by unique pointers or scope
 * guards, because errors leave these functions as exceptions.
 */
#include "platform/crypto/SignatureVerification.h"

#include "platform/LibCrypto.h"
#include "platform/crypto/ECryptoError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

namespace platform::crypto {
namespace {

// The free function is a template argument, so the pointer types below need no deleter value when
// they are built.
template<typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, ossl::CMS_ContentInfo_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, ossl::BIO_free_all>>;
using CrlPtr = std::unique_ptr<X509_CRL, Deleter<X509_CRL, ossl::X509_CRL_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, ossl::X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, ossl::X509_STORE_CTX_free>>;

// readBounded() reads at most this much of a file, while rootsIn() skips a larger file altogether.
constexpr qint64 kFileBound = 64 * 1024 * 1024; // revocation lists and roots read whole
// The starting folder has depth 0, so levels 0 to 16 are read.
constexpr int kFolderDepthBound = 16;
constexpr quint32 kReadFault = 30; // ERROR_READ_FAULT

// The BIO reads the caller's bytes in place without copying them, so the array must outlive it.
BioPtr memoryBio(const QByteArray& bytes)
{
    return BioPtr(ossl::BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

// DER, or the Base64 of DER (the form the platform's query call also accepts).
CmsPtr parseSignedMessage(const QByteArray& signature)
{
    // The raw bytes are tried first, then their Base64 decoding. Qt's decoder skips characters
    // outside the alphabet, so line breaks do no harm. A message that parses but is not signed
    // data, such as an enveloped one, is refused like one that does not parse.
    for (const QByteArray& der : { signature, QByteArray::fromBase64(signature) }) {
        const BioPtr bio = memoryBio(der);
        CmsPtr cms(ossl::d2i_CMS_bio(bio.get(), nullptr));
        ossl::ERR_clear_error();
        if (cms && ossl::OBJ_obj2nid(ossl::CMS_get0_type(cms.get())) == NID_pkcs7_signed)
            return cms;
    }
    return nullptr;
}

QDateTime utcOf(const ASN1_TIME* time)
{
    struct tm fields { };
    // The null test is needed: OpenSSL's conversion takes a null time as the current moment, which
    // would turn an absent field into "now". An invalid date stands for both absent and unreadable
    // times.
    if (!time || !ossl::ASN1_TIME_to_tm(time, &fields))
        return {};
    // The tm fields count years from 1900 and months from 0: tm_year 124 with tm_mon 0 is January
    // 2024.
    return QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC);
}

QDateTime signingTimeOf(CMS_SignerInfo* signer)
{
    // Signing time is an optional signed attribute; -1 starts the search at the first one. When it
    // is absent the result is an invalid date, not an error.
    const int index = ossl::CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
    if (index < 0)
        return {};
    X509_ATTRIBUTE* attribute = ossl::CMS_signed_get_attr(signer, index);
    if (ossl::X509_ATTRIBUTE_count(attribute) < 1)
        return {};
    const ASN1_TYPE* value = ossl::X509_ATTRIBUTE_get0_type(attribute, 0);
    // The value is a union, so its type must be checked before a member is read. Both time types
    // share one OpenSSL structure that records its own type, which is why utctime serves for
    // either below.
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        return {};
    return utcOf(value->value.utctime);
}

// Goes through DER, so the result is built from bytes alone and the X509 passed in stays with its
// owner.
Certificate wrap(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = ossl::i2d_X509(certificate, &der);
    if (length <= 0)
        raiseMalformed(MalformedObject::Certificate);
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    // The byte array has its own copy, so the OpenSSL buffer can go before decode(), which might
    // raise.
    ossl::freeMemory(der);
    return Certificate::decode(bytes);
}

// The chain interface's trust-error bits for one of the library's verification errors.
quint32 trustBitsOf(int error)
{
    // Several library errors share one bit, and an error not listed becomes kTrustUnknownError, so
    // a new kind of failure still counts as a fault. For example, an expired certificate gives
    // kTrustIsNotTimeValid, while a missing revocation list gives two bits at once.
    switch (error) {
    case X509_V_OK: return 0;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD: return kTrustIsNotTimeValid;
    case X509_V_ERR_CERT_REVOKED: return kTrustIsRevoked;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY: return kTrustIsNotSignatureValid;
    case X509_V_ERR_INVALID_PURPOSE: return kTrustIsNotValidForUsage;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED: return kTrustIsUntrustedRoot;
    // A revocation list that is missing, unusable, not signed by the issuer or out of date leaves
    // the revocation status open: offline, never good.
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CRL_LAST_UPDATE_FIELD:
    case X509_V_ERR_ERROR_IN_CRL_NEXT_UPDATE_FIELD:
    case X509_V_ERR_DIFFERENT_CRL_SCOPE:
    case X509_V_ERR_KEYUSAGE_NO_CRL_SIGN: return kTrustRevocationStatusUnknown | kTrustIsOfflineRevocation;
    case X509_V_ERR_INVALID_EXTENSION: return 0x100;
    case X509_V_ERR_INVALID_POLICY_EXTENSION: return 0x200;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN: return 0x400;
    case X509_V_ERR_SUBTREE_MINMAX: return 0x800;
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_TYPE:
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_SYNTAX:
    case X509_V_ERR_UNSUPPORTED_NAME_SYNTAX: return 0x1000;
    case X509_V_ERR_PERMITTED_VIOLATION: return 0x4000;
    case X509_V_ERR_EXCLUDED_VIOLATION: return 0x8000;
    case X509_V_ERR_NO_EXPLICIT_POLICY: return 0x2000000;
    case X509_V_ERR_CERT_REJECTED: return 0x4000000;
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
    case X509_V_ERR_UNHANDLED_CRITICAL_CRL_EXTENSION: return 0x8000000;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return kTrustIsPartialChain;
    default: return kTrustUnknownError;
    }
}

// OpenSSL calls this for steps that pass as well as for faults; X509_V_OK adds no bits. Bits are
// only ever added, so a later good step cannot clear an earlier fault.
int recordEveryError(int, X509_STORE_CTX* context)
{
    // Points at a local variable of runChain(), so it is valid only while that call lasts.
    auto* bits = static_cast<quint32*>(ossl::appData(context));
    *bits |= trustBitsOf(ossl::X509_STORE_CTX_get_error(context));
    return 1; // go on: the chain's status holds every fault, as the platform's does
}

QByteArray readBounded(const QString& path)
{
    QFile file(path);
    // Neither caller catches this, so one unreadable list ends the whole check instead of passing
    // for a missing list.
    if (!file.open(QIODevice::ReadOnly))
        throw ECryptoError(kReadFault,
            QStringLiteral("Не удалось прочитать файл %1: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString()),
            QStringLiteral("ERROR_READ_FAULT"));
    return file.read(kFileBound);
}

// Takes either one DER certificate or a run of PEM blocks. The caller owns the pointers returned.
QList<X509*> certificatesIn(const QByteArray& bytes)
{
    QList<X509*> found;
    if (X509* der = ossl::d2i_X509_bio(memoryBio(bytes).get(), nullptr)) {
        found.append(der);
        return found;
    }
    // A fresh BIO, because the DER attempt has already consumed bytes of the first one.
    const BioPtr bio = memoryBio(bytes);
    while (X509* pem = ossl::PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        found.append(pem);
    // The PEM loop ends by failing to find another block, which leaves an error in the queue even
    // after success.
    ossl::ERR_clear_error();
    return found;
}

CrlPtr parseCrl(const QByteArray& bytes)
{
    CrlPtr crl(ossl::d2i_X509_CRL_bio(memoryBio(bytes).get(), nullptr));
    if (!crl)
        crl.reset(ossl::PEM_read_bio_X509_CRL(memoryBio(bytes).get(), nullptr, nullptr, nullptr));
    ossl::ERR_clear_error();
    return crl;
}

// Every certificate of the files of the folder; the caller frees them.
QList<X509*> rootsIn(const QString& folder)
{
    QList<X509*> roots;
    // Without this test QDir would take an empty path as the working directory and trust the
    // certificates there.
    if (folder.isEmpty())
        return roots;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.size() > kFileBound)
            continue;
        QFile in(file.absoluteFilePath());
        // A file that cannot be opened is passed over; a root left out can only make the chain
        // check stricter.
        if (in.open(QIODevice::ReadOnly))
            roots += certificatesIn(in.readAll());
    }
    return roots;
}

// Whether one of the certificates is the list's issuer and signed it.
bool signedByOneOf(X509_CRL* crl, const QList<X509*>& certificates)
{
    for (X509* certificate : certificates) {
        // The name is compared first, then the signature. The search goes on after a failed
        // signature because an authority may have several certificates under one name with
        // different keys.
        if (ossl::X509_NAME_cmp(ossl::X509_get_subject_name(certificate), ossl::X509_CRL_get_issuer(crl))
            != 0)
            continue;
        EVP_PKEY* key = ossl::X509_get0_pubkey(certificate);
        if (key && ossl::X509_CRL_verify(crl, key) == 1)
            return true;
    }
    ossl::ERR_clear_error();
    return false;
}

// Only lists their issuers signed go in: a forged or broken list is as good as none, so it can
// neither revoke nor clear a certificate.
void addRevocationLists(X509_STORE* store, const QString& folder, const QList<X509*>& issuers)
{
    for (const QString& path : gatherRevocationFiles(folder)) {
        const CrlPtr crl = parseCrl(readBounded(path));
        if (crl && signedByOneOf(crl.get(), issuers))
            ossl::X509_STORE_add_crl(store, crl.get());
    }
    ossl::ERR_clear_error();
}

// Collects files depth first, in name order within each folder.
void gather(const QString& folder, int depth, QStringList& files)
{
    if (depth > kFolderDepthBound)
        return;
    QDir dir(folder);
    // The name filter applies to folders as well as files, so only subfolders that match *.crl are
    // entered.
    const QFileInfoList entries = dir.entryInfoList({ QStringLiteral("*.crl") },
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() && entry.isDir())
            continue; // a linked folder could lead back into this one
        if (entry.isDir())
            gather(entry.absoluteFilePath(), depth + 1, files);
        else
            files.append(entry.absoluteFilePath());
    }
}

// Gives the reason code of a revocation entry, such as 1 for a compromised key. An entry without a
// readable reason gives 0, the standard's "unspecified".
int reasonOf(X509_REVOKED* entry)
{
    int critical = 0;
    ASN1_ENUMERATED* reason = static_cast<ASN1_ENUMERATED*>(
        ossl::X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, &critical, nullptr));
    if (!reason)
        return 0;
    const long code = ossl::ASN1_ENUMERATED_get(reason);
    ossl::ASN1_ENUMERATED_free(reason);
    return static_cast<int>(code);
}

// The only bits checkCertificateChain() takes over from its revocation pass.
constexpr quint32 kRevocationBits
    = kTrustIsRevoked | kTrustRevocationStatusUnknown | kTrustIsOfflineRevocation;

// Builds the chain with every fault recorded as trust-error bits.
quint32 runChain(X509_STORE_CTX* context, X509_STORE* store, X509* leaf, STACK_OF(X509) * untrusted,
    unsigned long flags, const QDateTime& at)
{
    quint32 bits = 0;
    if (!ossl::X509_STORE_CTX_init(context, store, leaf, untrusted))
        throw std::bad_alloc();
    // Flags, time and callback must follow the init call, which resets the context.
    ossl::X509_STORE_CTX_set_flags(context, flags);
    ossl::X509_STORE_CTX_set_time(context, 0, static_cast<time_t>(at.toSecsSinceEpoch()));
    ossl::setAppData(context, &bits);
    ossl::X509_STORE_CTX_set_verify_cb(context, recordEveryError);
    // A failure the callback did not see (an internal one) still fails the chain.
    if (ossl::X509_verify_cert(context) != 1 && bits == 0)
        bits = trustBitsOf(ossl::X509_STORE_CTX_get_error(context)) | kTrustUnknownError;
    ossl::ERR_clear_error();
    return bits;
}

} // namespace

// Parses without verifying: -1 means the bytes are no signed message, 0 a signed message without
// signers.
int signerCount(const QByteArray& signature)
{
    const CmsPtr cms = parseSignedMessage(signature);
    if (!cms)
        return -1;
    return ossl::stackSize(ossl::CMS_get0_SignerInfos(cms.get()));
}

VerifiedSignature verifyDetachedSignature(const QByteArray& signature, const QByteArray& content)
{
    const CmsPtr cms = parseSignedMessage(signature);
    if (!cms)
        raiseMalformed(MalformedObject::Signature);
    STACK_OF(CMS_SignerInfo)* signers = ossl::CMS_get0_SignerInfos(cms.get());
    if (ossl::stackSize(signers) < 1)
        raiseCryptoError(kMessageSignerNotFound);
    // The result describes this first signer only, yet CMS_verify() below must succeed for every
    // signer of the message.
    CMS_SignerInfo* first = ossl::stackAt(signers, 0);

    // This call returns a new stack with its own references, so both the stack and its elements
    // are freed, also when an error is raised below.
    STACK_OF(X509)* carried = ossl::CMS_get1_certs(cms.get());
    const auto freeCarried = qScopeGuard([carried] { ossl::freeStackAndElements(carried, ossl::X509_free); });
    X509* signerCertificate = nullptr;
    for (int i = 0; i < ossl::stackSize(carried); ++i) {
        // Compares the identifier stored with the signer, not the key; 0 means a match. The signer
        // must be among the carried certificates, or verification ends here.
        if (ossl::CMS_SignerInfo_cert_cmp(first, ossl::stackAt(carried, i)) == 0) {
            signerCertificate = ossl::stackAt(carried, i);
            break;
        }
    }
    if (!signerCertificate)
        raiseCryptoError(kMessageSignerNotFound);
    // The certificates are checked as a chain separately; here only the signature values.
    const BioPtr data = memoryBio(content);
    // CMS_BINARY keeps the content as it is; text handling would rewrite line endings and change
    // the digest. CMS_NO_SIGNER_CERT_VERIFY is what allows the null certificate store.
    const bool matches = ossl::CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                             CMS_DETACHED | CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY)
        == 1;
    ossl::ERR_clear_error();
    if (!matches)
        raiseCryptoError(kBadSignature);

    VerifiedSignature result;
    result.signer = wrap(signerCertificate);
    // The signer's own certificate is in this list too.
    for (int i = 0; i < ossl::stackSize(carried); ++i)
        result.carried.append(wrap(ossl::stackAt(carried, i)));
    // This is the signer's own statement of the time, and is an invalid date when none was given.
    result.signingTime = signingTimeOf(first);
    return result;
}

// Runs up to two passes over the same certificates: one for the chain at the policy's time and, if
// asked for, one for revocation at the present moment. Faults come back in errorStatus; exceptions
// are left for failures such as an unreadable list or lack of memory.
ChainStatus checkCertificateChain(
    const Certificate& leaf, const QList<Certificate>& intermediates, const ChainPolicy& policy)
{
    ChainStatus status;
    const StorePtr store(ossl::X509_STORE_new());
    const StoreContextPtr context(ossl::X509_STORE_CTX_new());
    STACK_OF(X509)* untrusted = ossl::newStack<STACK_OF(X509)>();
    // The stack only borrows the callers' certificates, so it is freed without its elements.
    const auto freeUntrusted = qScopeGuard([untrusted] { ossl::freeStack(untrusted); });
    if (!store || !context || !untrusted)
        throw std::bad_alloc();
    const QList<X509*> roots = rootsIn(policy.rootsFolder);
    // Each store takes its own reference to a root; this releases the references rootsIn() handed
    // over.
    const auto freeRoots = qScopeGuard([&roots] {
        for (X509* root : roots)
            ossl::X509_free(root);
    });
    for (X509* root : roots)
        ossl::X509_STORE_add_cert(store.get(), root);
    ossl::ERR_clear_error();
    // Candidates for having signed a revocation list. The leaf is among them because a self-signed
    // one may issue its own list. The pointers are borrowed.
    QList<X509*> issuers = roots;
    issuers.append(leaf.get());
    for (const Certificate& certificate : intermediates) {
        ossl::stackPush(untrusted, certificate.get());
        issuers.append(certificate.get());
    }
    // The chain at the validation time; the revocation lists at the present moment, since their
    // freshness is about now, and only their findings count from that pass.
    const QDateTime at = policy.at.isNull() ? QDateTime::currentDateTimeUtc() : policy.at;
    status.errorStatus = runChain(context.get(), store.get(), leaf.get(), untrusted, 0, at);
    if (policy.checkRevocation) {
        // A second store and context keep the lists out of the first pass and leave the first
        // context's chain intact for the issuer lookup below.
        const StorePtr withLists(ossl::X509_STORE_new());
        const StoreContextPtr revocationContext(ossl::X509_STORE_CTX_new());
        if (!withLists || !revocationContext)
            throw std::bad_alloc();
        for (X509* root : roots)
            ossl::X509_STORE_add_cert(withLists.get(), root);
        addRevocationLists(withLists.get(), policy.revocationFolder, issuers);
        // The mask drops findings that belong to the wrong moment. If the leaf was valid at
        // policy.at but has expired since, this pass records kTrustIsNotTimeValid, which is masked
        // out; a revoked certificate or a missing list still shows.
        status.errorStatus |= kRevocationBits
            & runChain(revocationContext.get(), withLists.get(), leaf.get(), untrusted,
                X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL, QDateTime::currentDateTimeUtc());
    }

    // The chain belongs to the context of the first pass and must not be freed here. Element 0 is
    // the leaf and element 1 its issuer, hence the size test below.
    STACK_OF(X509)* chain = ossl::X509_STORE_CTX_get0_chain(context.get());
    // Compares names and key identifiers rather than verifying the signature.
    const bool selfSigned = ossl::X509_check_issued(leaf.get(), leaf.get()) == X509_V_OK;
    if (selfSigned) {
        status.issuer = leaf;
        status.issuerFound = true;
    } else if (chain && ossl::stackSize(chain) > 1) {
        status.issuer = wrap(ossl::stackAt(chain, 1));
        status.issuerFound = true;
    }
    // A leaf with an authority key identifier counts as an exact match, one without it as a name
    // match. When no issuer was found, infoStatus keeps its initial value.
    if (selfSigned)
        status.infoStatus = kTrustIsSelfSigned | kTrustHasPreferredIssuer;
    else if (status.issuerFound)
        status.infoStatus = (ossl::X509_get0_authority_key_id(leaf.get()) ? kTrustHasExactMatchIssuer
                                                                          : kTrustHasNameMatchIssuer)
            | kTrustHasPreferredIssuer;
    return status;
}

QStringList gatherRevocationFiles(const QString& folder)
{
    QStringList files;
    // An empty setting gives no files; QDir would otherwise search the working directory.
    if (!folder.isEmpty())
        gather(folder, 0, files);
    return files;
}

// Sorts each list of the folder by how far it can be relied on. Files that do not parse, or that
// bear the issuer's name without its valid signature, go to ignoredFiles; lists of other
// authorities and lists outside their period are passed over silently. An empty revocations list
// therefore means "not revoked" only together with currentListFound.
FolderRevocationResult checkRevocationFolder(
    const Certificate& certificate, const Certificate& issuer, const QString& folder, const QDateTime& now)
{
    FolderRevocationResult result;
    // If this key is null, each list bearing the issuer's name ends up in ignoredFiles.
    EVP_PKEY* issuerKey = ossl::X509_get0_pubkey(issuer.get());
    const X509_NAME* issuerName = ossl::X509_get_issuer_name(certificate.get());
    bool currentFound = false;
    for (const QString& path : gatherRevocationFiles(folder)) {
        const CrlPtr crl = parseCrl(readBounded(path));
        if (!crl) {
            result.ignoredFiles.append(path);
            continue;
        }
        if (ossl::X509_NAME_cmp(ossl::X509_CRL_get_issuer(crl.get()), issuerName) != 0)
            continue; // another authority's list
        // A list is evidence only when the certificate's issuer signed it.
        const bool signedByIssuer = issuerKey && ossl::X509_CRL_verify(crl.get(), issuerKey) == 1
            && ossl::X509_NAME_cmp(ossl::X509_get_subject_name(issuer.get()), issuerName) == 0;
        ossl::ERR_clear_error();
        if (!signedByIssuer) {
            result.ignoredFiles.append(path);
            continue;
        }
        const QDateTime thisUpdate = utcOf(ossl::X509_CRL_get0_lastUpdate(crl.get()));
        const QDateTime nextUpdate = utcOf(ossl::X509_CRL_get0_nextUpdate(crl.get()));
        // A list needs a start date but may lack an end date, which then sets no limit. Both ends
        // count as current: a list running from 1 to 8 March is used at the exact moment of its
        // nextUpdate and skipped on 9 March.
        if (!thisUpdate.isValid() || thisUpdate > now || (nextUpdate.isValid() && now > nextUpdate)) {
            continue;
        }
        // Set before the lookup, because a current list that does not name the certificate is
        // evidence as well.
        currentFound = true;
        X509_REVOKED* entry = nullptr;
        // 2: listed for removal from the list, which is reported as its own reason.
        if (ossl::X509_CRL_get0_by_cert(crl.get(), &entry, certificate.get()) == 0 || !entry)
            continue;
        const QDateTime revokedAt = utcOf(ossl::X509_REVOKED_get0_revocationDate(entry));
        // An entry dated after "now" does not count yet, nor does one whose date cannot be read.
        if (!revokedAt.isValid() || revokedAt > now)
            continue;
        // One entry per list that names the certificate, so the same revocation can appear more
        // than once.
        result.revocations.append({ reasonOf(entry), revokedAt });
    }
    ossl::ERR_clear_error();
    result.currentListFound = currentFound;
    return result;
}

} // namespace platform::crypto
