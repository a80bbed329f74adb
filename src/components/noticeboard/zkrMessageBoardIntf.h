#pragma once

#include <QString>

namespace soap {
class SoapChannel;
}

// The notice service "IZOKRInfo" as the client speaks it.
namespace noticeboard {

inline constexpr char messageBoardNamespace[] = "urn:ZOKRInfoIntf-IZOKRInfo";
// Appended to the trimmed base URL of the notice service.
inline constexpr char messageBoardServicePath[] = "/soap/IZOKRInfo";

// The answer of GetNotices: when `result` is true, `response` holds the notices separated by line
// feeds; otherwise it is a message for the user.
struct NoticesAnswer {
    bool result = false;
    QString response;
};

// Calls GetNotices(Request) on the channel's URL. Failures are soap::SoapError.
NoticesAnswer GetNotices(soap::SoapChannel& channel, const QString& request);

} // namespace noticeboard
