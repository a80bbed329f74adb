#include "UpdateService.h"

namespace fakeexchange {
namespace {

ServiceSpec makeUpdateService()
{
    using W = WireType;
    const PartSpec errMsg { QStringLiteral("strErrMsg"), W::String, true };
    const PartSpec errCode { QStringLiteral("iErrCode"), W::Int, true };
    ServiceSpec s;
    s.name = QStringLiteral("IUpdateSrv");
    s.nameSpace = QStringLiteral("urn:UpdateSrvIntf-IUpdateSrv");
    s.operations = {
        { QStringLiteral("CheckVersionNew"),
            { { QStringLiteral("strSoftwareID"), W::String }, { QStringLiteral("strVersion"), W::String },
                errMsg, errCode },
            W::Int, {} },
        { QStringLiteral("GetDownloadLinkNew"),
            { { QStringLiteral("strSoftwareID"), W::String }, errMsg, errCode }, W::String, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& updateService()
{
    static const ServiceSpec service = makeUpdateService();
    return service;
}

} // namespace fakeexchange
