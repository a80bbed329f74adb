#include "components/login/PasswordDigest.h"

#include "platform/Cp1251.h"

#include <QCryptographicHash>

namespace login {

QString passwordDigest(const QString& password)
{
    const QByteArray digest = QCryptographicHash::hash(platform::toCp1251(password), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

} // namespace login
