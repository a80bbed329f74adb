/*
 * Sends one GetDllPathAndMenu request over a channel whose address and proxy the caller has
 * already set, and copies the reply's parts into a plain struct.
 */
#include "components/pathloader/zkrPathLoaderIntf.h"

#include "soap/SoapChannel.h"

namespace pathloader {

PathLoaderAnswer GetDllPathAndMenu(
    soap::SoapChannel& channel, const QString& softwareId, const QString& menuId)
{
    using soap::SoapValue;
    const soap::SoapMessage reply
        = channel.call({ QString::fromLatin1(pathLoaderNamespace), QStringLiteral("GetDllPathAndMenu") },
            { { QStringLiteral("SoftwareID"), SoapValue::fromString(softwareId) },
                { QStringLiteral("MenuID"), SoapValue::fromString(menuId) } });
    PathLoaderAnswer answer;
    // A false result is an ordinary answer and raises nothing here; the caller must check it.
    answer.result = reply.returnValue().toBool();
    answer.menu = reply.part(u"Menu").toString();
    answer.paths = reply.part(u"Paths").toString();
    answer.msg = reply.part(u"Msg").toString();
    return answer;
}

} // namespace pathloader
