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

void raiseMalformed(MalformedObject what)
{
    constexpr quint32 badTag = 0x8009310B; // CRYPT_E_ASN1_BADTAG
    setLastCryptoError(badTag);
    throw ECryptoError(badTag,
        what == MalformedObject::Signature
            ? QStringLiteral("Подпись повреждена или не является подписанным сообщением PKCS #7.")
            : QStringLiteral("Сертификат повреждён или имеет неверный формат."),
        QStringLiteral("CRYPT_E_ASN1_BADTAG"));
}

void raiseCryptoError(quint32 code)
{
    setLastCryptoError(code);
    throw ECryptoError(code, GetCryptoErrorText(code), GetCryptoErrorName(code));
}

} // namespace platform::crypto
