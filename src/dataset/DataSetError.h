#pragma once

#include "platform/Error.h"

namespace dataset {

// A failure of a dataset operation (a missing field, a value of the wrong type, a call in the wrong
// state) or of a data packet read from the server. The message says what and where.
class DataSetError : public platform::Error {
public:
    using Error::Error;
};

} // namespace dataset
