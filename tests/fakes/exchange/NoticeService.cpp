#include "NoticeService.h"

namespace fakeexchange {
namespace {

ServiceSpec makeNoticeService()
{
    using W = WireType;
    ServiceSpec s;
    s.name = QStringLiteral("IZOKRInfo");
    s.nameSpace = QStringLiteral("urn:ZOKRInfoIntf-IZOKRInfo");
    s.operations = {
        { QStringLiteral("GetNotices"),
            { { QStringLiteral("Request"), W::String }, { QStringLiteral("Response"), W::String, true } },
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
