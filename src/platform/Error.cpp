/*
 * Keeps an Error's message both as a QString and as UTF-8, so what() hands out bytes that outlive
 * the call.
 */
#include "platform/Error.h"

namespace platform {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

QString messageOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace platform
