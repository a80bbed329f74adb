/*
 * Describes the IPathLoaderSrv SOAP service as data: one operation with two sent strings, three
 * returned ones and a Boolean result.
 */
#include "PathLoaderService.h"

namespace fakeexchange {
namespace {

ServiceSpec makePathLoaderService()
{
    using W = WireType;
    using D = Direction;
    ServiceSpec s;
    s.name = QStringLiteral("IPathLoaderSrv");
    s.nameSpace = QStringLiteral("urn:uPathLoaderIntf-IPathLoaderSrv");
    s.operations = {
        { QStringLiteral("GetDllPathAndMenu"),
            { { QStringLiteral("SoftwareID"), W::String }, { QStringLiteral("MenuID"), W::String },
                { QStringLiteral("Menu"), W::String, D::Out }, { QStringLiteral("Paths"), W::String, D::Out },
                { QStringLiteral("Msg"), W::String, D::Out } },
            W::Boolean, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& pathLoaderService()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const ServiceSpec service = makePathLoaderService();
    return service;
}

} // namespace fakeexchange
