#pragma once

#include <QString>

namespace platform::crypto {

// The constant name of a cryptography or smart-card error code, or the system-error text for a
// code outside those ranges. Never fails.
QString GetCryptoErrorName(quint32 code);

// One Russian sentence per known code, or the system-error text. Never fails.
QString GetCryptoErrorText(quint32 code);

// "System Error.  Code: <signed code>.\r\n<system message>" for codes outside the known ranges.
QString systemErrorText(quint32 code);

} // namespace platform::crypto
