#pragma once

#include <QString>

namespace signature {

// The verdict on a detached signature.
struct TEDInfo {
    bool Valid = false; // SignValid and CertValid
    bool SignValid = false; // the signature matches the content
    bool CertValid = false; // the signer's certificate passed its check
    QString CertTrustStatusErrorDescription; // why the certificate or signature failed
    QString CertTrustStatusInfoDescription; // information lines about the certificate check
    QString SignatureValue; // Base64 of the signature value (outside-library signatures only)
};

} // namespace signature
