#pragma once

#include "TestPki.h"

#include <QByteArray>
#include <QDateTime>

namespace testsupport {

// A detached CMS signed-data message (DER) over exactly `content`, signed with the key of `signer`
// (SHA-256), with one signed signing-time attribute. The message carries `carried` as the signer's
// certificate; by default that is `signer` itself. A `carried` certificate with the signer's issuer
// and serial number but another key makes a message whose signature does not match the
// certificate it names, as a signature made with the wrong key is. A null `signingTime` gives a
// message without any signed attribute, so without a signing time.
QByteArray signDetachedCms(const TestCertificate& signer, const QByteArray& content,
    const QDateTime& signingTime, const TestCertificate* carried = nullptr);

} // namespace testsupport
