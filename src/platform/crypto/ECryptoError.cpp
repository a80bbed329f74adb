#include "platform/crypto/ECryptoError.h"

#include "platform/crypto/CryptoErrorTexts.h"

namespace platform::crypto {
namespace {

thread_local quint32 t_lastError = 0;

} // namespace

ECryptoError::ECryptoError(quint32 code, const QString& text, const QString& name)
    : UserError(text)
    , ErrorCode(code)
    , ErrorMessage(name)
{
}

quint32 lastCryptoError()
{
    return t_lastError;
}

void setLastCryptoError(quint32 code)
{
    t_lastError = code;
}

void CheckCryptoResult(int success)
{
    if (success != 0)
        return;
    raiseCryptoError(lastCryptoError());
}

void raiseCryptoError(quint32 code)
{
    setLastCryptoError(code);
    throw ECryptoError(code, GetCryptoErrorText(code), GetCryptoErrorName(code));
}

} // namespace platform::crypto
