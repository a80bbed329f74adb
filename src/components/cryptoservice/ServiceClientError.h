#pragma once

#include "platform/Error.h"

namespace cryptoservice {

// An internal failure of the crypto-service client with the name of its kind ("EConvertError",
// "EReadError", ...), which some texts of the client show to the user.
class ServiceClientError : public platform::Error {
public:
    ServiceClientError(const char* typeName, const QString& message)
        : Error(message)
        , m_typeName(typeName)
    {
    }

    const char* typeName() const { return m_typeName; }

private:
    const char* m_typeName;
};

// "Тип ошибки <kind>: <message>" for any exception caught inside the client.
QString errorTypeText(const std::exception& error);

} // namespace cryptoservice
