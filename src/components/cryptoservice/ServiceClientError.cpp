/*
 * Turns a caught exception into one line for the user: a ServiceClientError brings its own kind,
 * std::bad_alloc gets a fixed name and message, and anything else is shown as "Exception" with its
 * own message.
 */
#include "components/cryptoservice/ServiceClientError.h"

#include <new>

namespace cryptoservice {

QString errorTypeText(const std::exception& error)
{
    QString typeName = QStringLiteral("Exception");
    QString message = platform::messageOf(error);
    if (const auto* own = dynamic_cast<const ServiceClientError*>(&error)) {
        typeName = QString::fromLatin1(own->typeName());
    } else if (dynamic_cast<const std::bad_alloc*>(&error)) {
        typeName = QStringLiteral("EOutOfMemory");
        message = QStringLiteral("Недостаточно памяти");
    }
    return QStringLiteral("Тип ошибки ") + typeName + QStringLiteral(": ") + message;
}

} // namespace cryptoservice
