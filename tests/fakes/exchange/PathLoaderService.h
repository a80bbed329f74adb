#pragma once

#include "ServiceContract.h"

namespace fakeexchange {

// The service locator "IPathLoaderSrv": GetDllPathAndMenu(SoftwareID, MenuID) answers with the
// connections offered (Menu: captions a line; Paths: a line per caption with the base, update,
// sign-in and notice URLs separated by TABs) or False with Msg.
const ServiceSpec& pathLoaderService();

} // namespace fakeexchange
