#pragma once

#include "components/cryptoservice/pkxCryptoClassesVORN.h"

#include <QDomNode>

namespace cryptoservice {

// Fills an existing record from one "Certificate" element of a reply. Parts whose element is
// missing leave their properties as they were. A date the service wrote wrongly raises
// ServiceClientError ("EConvertError"); the reply reading that called it then fails.
void ReadCertificate(const QDomNode& certificate, TCertificateInfo& info);

} // namespace cryptoservice
