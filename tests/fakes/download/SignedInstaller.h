#pragma once

#include "support/TestPki.h"

#include <QByteArray>
#include <QList>

namespace fakes {

// A signer certificate for installers: digital signature with these extended key usages.
testsupport::CertificateSpec signerSpec(const QList<QByteArray>& extendedKeyUsage);

// A detached CMS signature (DER) over payload by signer, with its certificate and `chain`.
QByteArray detachedSignature(const QByteArray& payload, const testsupport::TestCertificate& signer,
    const QList<testsupport::TestCertificate>& chain = {});

// payload || signature || u32le(length of signature) || "NXSIG\0\1\0"
QByteArray withSignatureBlock(const QByteArray& payload, const QByteArray& signature);

// The payload signed as a release installer is signed.
QByteArray signedInstaller(const QByteArray& payload, const testsupport::TestCertificate& signer,
    const QList<testsupport::TestCertificate>& chain = {});

} // namespace fakes
