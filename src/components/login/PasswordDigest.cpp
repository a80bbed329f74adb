#include "components/login/PasswordDigest.h"

#include "platform/Cp1251.h"
#include "platform/Error.h"
#include "platform/LibCrypto.h"
#include "platform/Secret.h"

#include <cstring>

namespace login {

QString passwordDigest(const QString& password)
{
    QByteArray bytes = platform::toCp1251(password);
    const platform::WipedOnExit wiped(bytes);
    // libcrypto wipes its digest state when it frees it, and the digest, as good as the password,
    // goes from the stack straight into the text: no copy of either is left behind.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool done = ossl::EVP_Digest(
        bytes.constData(), size_t(bytes.size()), digest, &length, ossl::EVP_md5(), nullptr);
    QString text(qsizetype(length) * 2, Qt::Uninitialized);
    static constexpr char digits[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < length; ++i) {
        text[2 * i] = QLatin1Char(digits[digest[i] >> 4]);
        text[2 * i + 1] = QLatin1Char(digits[digest[i] & 0x0F]);
    }
    explicit_bzero(digest, sizeof digest);
    if (!done)
        throw platform::Error(QStringLiteral("libcrypto cannot compute the MD5 digest of the password"));
    return text;
}

} // namespace login
