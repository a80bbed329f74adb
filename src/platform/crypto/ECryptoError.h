#pragma once

#include <QString>

#include "platform/Error.h"

namespace platform::crypto {

// A failed call of the cryptography layer. The message is the Russian text for the user;
// ErrorCode is the last error of the failed call and ErrorMessage its symbolic name, so callers
// can tell cases apart (259 ends an enumeration, for instance).
class ECryptoError : public UserError {
public:
    ECryptoError(quint32 code, const QString& text, const QString& name);

    quint32 ErrorCode;
    QString ErrorMessage;
};

// The last error of this thread's most recent failed call; each thread has its own, as the calls
// that set it run on the thread that then checks it.
quint32 lastCryptoError();
void setLastCryptoError(quint32 code);

// Returns when success is non-zero; otherwise raises ECryptoError for this thread's last error.
void CheckCryptoResult(int success);

// Sets the last error and raises it at once: the layer's own calls fail this way.
[[noreturn]] void raiseCryptoError(quint32 code);

// What could not be decoded.
enum class MalformedObject { Signature, Certificate };

// Raises the platform's error for bytes that are no valid encoding of the object
// (CRYPT_E_ASN1_BADTAG), worded for the user: the system has no text of its own for that code.
[[noreturn]] void raiseMalformed(MalformedObject what);

} // namespace platform::crypto
