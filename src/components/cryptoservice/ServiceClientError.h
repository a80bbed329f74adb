#pragma once

#include <QString>

#include <stdexcept>

namespace cryptoservice {

// An internal failure of the crypto-service client with the name of its kind ("EConvertError",
// "EReadError", ...), which some texts of the client show to the user.
class ServiceClientError : public std::runtime_error {
public:
    ServiceClientError(const char* typeName, const QString& message)
        : std::runtime_error(message.toStdString())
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
