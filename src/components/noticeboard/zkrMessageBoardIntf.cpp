/*
 * Makes the GetNotices call over SOAP and unpacks its reply; a False return value is passed on
 * with its text for the caller to judge.
 */
#include "components/noticeboard/zkrMessageBoardIntf.h"

#include "soap/SoapChannel.h"

namespace noticeboard {

NoticesAnswer GetNotices(soap::SoapChannel& channel, const QString& request)
{
    const soap::SoapMessage reply
        = channel.call({ QString::fromLatin1(messageBoardNamespace), QStringLiteral("GetNotices") },
            { { QStringLiteral("Request"), soap::SoapValue::fromString(request) } });
    return { reply.returnValue().toBool(), reply.part(u"Response").toString() };
}

} // namespace noticeboard
