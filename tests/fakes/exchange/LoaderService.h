#pragma once

#include "ServiceContract.h"

namespace fakeexchange {

// The bid-loading service "Idorv_Loader": its seven operations, and the exchange's refusal of a
// lot whose session key it never issued.
const ServiceSpec& loaderService();

// What the exchange answers to a lot sent with an unknown session key.
QString unknownSessionKeyText();

} // namespace fakeexchange
