#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace fakeexchange {

// What the sign-in service checks of a certificate sign-in: the encoded signature
// "<provider type>!!!<Base64 of a detached CMS signature>" over the temporary key's CP1251 bytes
// (for the crypto service's type 99999, Base64 of the service's Base64 text of the signature),
// made with a certificate that chains to one of the trusted certificates (PEM) and is valid now,
// signed within `maxSkewSeconds` of the time the server gave out. Returns the refusal text, or
// nothing when the signature is accepted.
QString refusalOfSignature(const QString& tempKey, const QString& encodedSignature,
    const QList<QByteArray>& trustedPem, const QDateTime& servedTime, int maxSkewSeconds);

} // namespace fakeexchange
