#include "components/login/PasswordDigest.h"

#include "platform/Cp1251.h"
#include "platform/Secret.h"

#include <QCryptographicHash>

namespace login {

QString passwordDigest(const QString& password)
{
    QByteArray bytes = platform::toCp1251(password);
    const platform::WipedOnExit wiped(bytes);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

} // namespace login
