#pragma once

#include "components/cryptoservice/pkxCryptoClassesVORN.h"
#include "components/signature/TCertInfo.h"
#include "components/signature/TContainerInfo.h"
#include "platform/crypto/Certificate.h"

namespace signature {

// The replacement of an older private OID by the one the records use; other OIDs unchanged.
QString MapOID(const QString& oid);

// Fills the record from a certificate: raw data, serial, key, validity, names, the private
// extensions as subject lines, the other extensions, and the display name. A failure raises
// ECryptoError and leaves the record partly filled.
void FillCertInfo(const platform::crypto::Certificate& certificate, TCertInfo& record);

// Fills the record from a certificate the local crypto service describes.
void FillCertInfoFromService(TCertInfo& record, const cryptoservice::TCertificateInfo& certificate,
    const cryptoservice::TVerifyInfo* verifyInfo = nullptr);

} // namespace signature
