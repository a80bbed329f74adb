#pragma once

#include <QString>

namespace platform::crypto {

// Russian texts of the certificate-chain trust bits and of revocation reasons. Never fail: unknown
// bits and reasons fall back to fixed texts.

// One line (ending in CR LF) per known trust-error bit that is set.
QString GetTrustErrorStatusText(quint32 errorStatus);

// One line (ending in CR LF) per known trust-information bit that is set.
QString GetTrustInfoStatusText(quint32 infoStatus);

// "Сертификат или подпись была отозвана.\r\nПричина : " and the reason; empty for unknown reasons.
QString GetRevocationReasonText(int reason);

} // namespace platform::crypto
