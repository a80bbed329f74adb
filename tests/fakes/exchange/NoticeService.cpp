/*
 * Describes the IZOKRInfo SOAP service as data, built once on the first call; later calls return a
 * reference to the same constant object.
 */
#include "NoticeService.h"

namespace fakeexchange {
namespace {

ServiceSpec makeNoticeService()
{
    using W = WireType;
    using D = Direction;
    ServiceSpec s;
    s.name = QStringLiteral("IZOKRInfo");
    s.nameSpace = QStringLiteral("urn:ZOKRInfoIntf-IZOKRInfo");
    s.operations = {
        { QStringLiteral("GetNotices"),
            { { QStringLiteral("Request"), W::String }, { QStringLiteral("Response"), W::String, D::Out } },
            W::Boolean, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& noticeService()
{
    static const ServiceSpec service = makeNoticeService();
    return service;
}

} // namespace fakeexchange
