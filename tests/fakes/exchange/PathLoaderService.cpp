#include "PathLoaderService.h"

namespace fakeexchange {
namespace {

ServiceSpec makePathLoaderService()
{
    using W = WireType;
    ServiceSpec s;
    s.name = QStringLiteral("IPathLoaderSrv");
    s.nameSpace = QStringLiteral("urn:uPathLoaderIntf-IPathLoaderSrv");
    s.operations = {
        { QStringLiteral("GetDllPathAndMenu"),
            { { QStringLiteral("SoftwareID"), W::String }, { QStringLiteral("MenuID"), W::String },
                { QStringLiteral("Menu"), W::String, true }, { QStringLiteral("Paths"), W::String, true },
                { QStringLiteral("Msg"), W::String, true } },
            W::Boolean, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& pathLoaderService()
{
    static const ServiceSpec service = makePathLoaderService();
    return service;
}

} // namespace fakeexchange
