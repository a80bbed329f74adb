#pragma once

#include "platform/crypto/Certificate.h"
#include "platform/crypto/KeyStore.h"

#include <QByteArray>
#include <QDateTime>

namespace platform::crypto {

inline constexpr quint32 kUnknownAlgorithm = 0x80091002; // CRYPT_E_UNKNOWN_ALGO
inline constexpr quint32 kMessageError = 0x80091001; // CRYPT_E_MSG_ERROR

// A detached CMS signed-data message (DER) over exactly the content's bytes, carrying the signer's
// certificate and one signed signing-time attribute holding `signingTime`'s fields as UTC. The
// digest is the one of the certificate's own signature algorithm. A key that does not belong to
// the certificate raises NTE_BAD_KEY, an algorithm without a digest CRYPT_E_UNKNOWN_ALGO.
QByteArray signDetached(const Certificate& certificate, const PrivateKey& key, const QByteArray& content,
    const QDateTime& signingTime);

} // namespace platform::crypto
