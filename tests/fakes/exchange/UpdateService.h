#pragma once

#include "ServiceContract.h"

namespace fakeexchange {

// The version service "IUpdateSrv": CheckVersionNew(strSoftwareID, strVersion, strErrMsg, iErrCode)
// answers with iErrCode 0 (current), 1 (strErrMsg a message) or 2 (strErrMsg the available
// version); GetDownloadLinkNew(strSoftwareID, strErrMsg, iErrCode) answers with the download link,
// or a non-zero iErrCode with its message.
const ServiceSpec& updateService();

} // namespace fakeexchange
