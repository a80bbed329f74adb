/*
 * Turns the two calls of the version service into SOAP messages and their replies into plain
 * structs. Both calls send strErrMsg and iErrCode after their own parts and read the same two back
 * from the reply, through shared helpers.
 */
#include "components/update/UpdateSrvIntf.h"

#include "soap/SoapChannel.h"

namespace update {
namespace {

using soap::SoapValue;

soap::SoapOperation operation(const char* name)
{
    return { QString::fromLatin1(updateSrvNamespace), QString::fromLatin1(name) };
}

// Takes the list by value and appends to that copy, in the order of the service's signature:
// strErrMsg, then iErrCode.
QList<soap::SoapPart> withReplyParts(QList<soap::SoapPart> parts, const VersionReplyParts& sent)
{
    parts.append({ QStringLiteral("strErrMsg"), SoapValue::fromString(sent.strErrMsg) });
    parts.append({ QStringLiteral("iErrCode"), SoapValue::fromInt(sent.iErrCode) });
    return parts;
}

VersionReplyParts replyParts(const soap::SoapMessage& reply)
{
    return { reply.part(u"strErrMsg").toString(), reply.part(u"iErrCode").toInt() };
}

} // namespace

VersionReplyParts CheckVersionNew(soap::SoapChannel& channel, const QString& strSoftwareID,
    const QString& strVersion, const VersionReplyParts& sent)
{
    const soap::SoapMessage reply = channel.call(operation("CheckVersionNew"),
        withReplyParts({ { QStringLiteral("strSoftwareID"), SoapValue::fromString(strSoftwareID) },
                           { QStringLiteral("strVersion"), SoapValue::fromString(strVersion) } },
            sent));
    return replyParts(reply);
}

DownloadLinkReply GetDownloadLinkNew(
    soap::SoapChannel& channel, const QString& strSoftwareID, const VersionReplyParts& sent)
{
    const soap::SoapMessage reply = channel.call(operation("GetDownloadLinkNew"),
        withReplyParts({ { QStringLiteral("strSoftwareID"), SoapValue::fromString(strSoftwareID) } }, sent));
    // The link is the call's return value and the status comes in the parts, so the caller must
    // look at iErrCode before using the link.
    return { reply.returnValue().toString(), replyParts(reply) };
}

} // namespace update
