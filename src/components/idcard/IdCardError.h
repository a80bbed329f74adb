#pragma once

#include "platform/Error.h"

namespace idcard {

// A failure of signing with the identity card: the Russian text the sign-in shows, or the network
// client's own text when the reader service could not be reached.
class IdCardError : public platform::UserError {
public:
    using UserError::UserError;
};

} // namespace idcard
