#pragma once

#include <QString>

#include <stdexcept>

namespace idcard {

// A failure of signing with the identity card: the Russian text the sign-in shows, or the network
// client's own text when the reader service could not be reached.
class IdCardError : public std::runtime_error {
public:
    explicit IdCardError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

} // namespace idcard
