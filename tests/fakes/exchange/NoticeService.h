#pragma once

#include "ServiceContract.h"

namespace fakeexchange {

// The notice service "IZOKRInfo": GetNotices(Request) answers True with the notices separated by
// line feeds in Response, or False with a message for the user there.
const ServiceSpec& noticeService();

} // namespace fakeexchange
