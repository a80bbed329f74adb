#pragma once

#include <QString>

#include <stdexcept>

namespace signature {

// A failure of the signing component that is not a platform cryptography error: the text is meant
// for the user as it is.
class ESignatureError : public std::runtime_error {
public:
    explicit ESignatureError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace signature
