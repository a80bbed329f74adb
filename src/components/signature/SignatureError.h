#pragma once

#include "platform/Error.h"

namespace signature {

// A failure of the signing component that is not a platform cryptography error: the text is meant
// for the user as it is.
class ESignatureError : public platform::UserError {
public:
    using UserError::UserError;
};

} // namespace signature
