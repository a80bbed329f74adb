#pragma once

#include "platform/crypto/Certificate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::crypto {

inline constexpr quint32 kBadSignature = 0x80090006; // NTE_BAD_SIGNATURE
inline constexpr quint32 kMessageSignerNotFound = 0x8009100E; // CRYPT_E_SIGNER_NOT_FOUND

// Trust-error bits of a certificate chain, as the platform's chain interface reports them.
inline constexpr quint32 kTrustIsNotTimeValid = 0x1;
inline constexpr quint32 kTrustIsRevoked = 0x4;
inline constexpr quint32 kTrustIsNotSignatureValid = 0x8;
inline constexpr quint32 kTrustIsNotValidForUsage = 0x10;
inline constexpr quint32 kTrustIsUntrustedRoot = 0x20;
inline constexpr quint32 kTrustRevocationStatusUnknown = 0x40;
inline constexpr quint32 kTrustIsPartialChain = 0x10000;
inline constexpr quint32 kTrustIsOfflineRevocation = 0x1000000;
// Set for a chain failure the table of bits has no name for.
inline constexpr quint32 kTrustUnknownError = 0x80000000;

// Trust-information bits.
inline constexpr quint32 kTrustHasExactMatchIssuer = 0x1;
inline constexpr quint32 kTrustHasNameMatchIssuer = 0x4;
inline constexpr quint32 kTrustIsSelfSigned = 0x8;
inline constexpr quint32 kTrustHasPreferredIssuer = 0x100;

// What a detached signature says once its value has been checked against the content.
struct VerifiedSignature {
    Certificate signer;
    QList<Certificate> carried; // every certificate of the message
    QDateTime signingTime; // the signed signing-time attribute as UTC; null when absent
};

// The number of signers of a CMS signed-data message (DER or Base64 of DER); -1 when the bytes
// are not such a message.
int signerCount(const QByteArray& signature);

// Checks the first signer of a detached CMS signature over exactly the content's bytes. The
// signer's certificate is taken from the message. Raises ECryptoError: bad ASN.1 tag for bytes
// that are no signed message, NTE_BAD_SIGNATURE when the signature does not match the content.
VerifiedSignature verifyDetachedSignature(const QByteArray& signature, const QByteArray& content);

// Where the chain of a certificate is built from: the trusted roots, the certificates the
// message carried, and for a revocation check the revocation lists of a folder.
struct ChainPolicy {
    QString rootsFolder;
    bool checkRevocation = false; // of every certificate of the chain, from the lists of the folder
    QString revocationFolder;
    QDateTime at; // validation time (UTC); null: now
};

struct ChainStatus {
    quint32 errorStatus = 0;
    quint32 infoStatus = 0;
    Certificate issuer; // the certificate that issued the leaf; the leaf itself when self-signed
    bool issuerFound = false;
};

// Builds and checks the leaf's chain; every fault is reported as trust-error bits, never raised.
// A revocation list is used only when its issuer signed it; a list whose next update has passed
// makes the revocation status "offline", as a missing one does.
ChainStatus checkCertificateChain(
    const Certificate& leaf, const QList<Certificate>& intermediates, const ChainPolicy& policy);

// The result of looking a certificate up in the revocation lists of a folder.
struct RevocationFinding {
    int reason = 0; // the entry's reason code; 0 (unspecified) when it has none
    QDateTime revokedAt; // UTC
};

struct FolderRevocationResult {
    QList<RevocationFinding> revocations; // in file order
    // A current list signed by the issuer was consulted: only then is "not listed" evidence that
    // the certificate is not revoked.
    bool currentListFound = false;
    QStringList ignoredFiles; // files that are no revocation list or that the issuer did not sign
};

// The "*.crl" files of the folder and of its subfolders named "*.crl" (symbolic links are not
// followed), in name order.
QStringList gatherRevocationFiles(const QString& folder);

// Looks the certificate up in every revocation list of the folder that its issuer signed and that
// is current at `now`; lists of other issuers are skipped. A file that cannot be read raises
// ECryptoError with the read error.
FolderRevocationResult checkRevocationFolder(
    const Certificate& certificate, const Certificate& issuer, const QString& folder, const QDateTime& now);

} // namespace platform::crypto
