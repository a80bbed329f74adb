/*
 * Describes the version service as data: two operations with the names, wire types and directions
 * of their parts, built once and handed out by reference for the rest of the program's run.
 */
#include "UpdateService.h"

namespace fakeexchange {
namespace {

ServiceSpec makeUpdateService()
{
    using W = WireType;
    using D = Direction;
    // Both operations end with these two Var parts, so they are defined once and copied into each
    // list.
    const PartSpec errMsg { QStringLiteral("strErrMsg"), W::String, D::Var };
    const PartSpec errCode { QStringLiteral("iErrCode"), W::Int, D::Var };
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
