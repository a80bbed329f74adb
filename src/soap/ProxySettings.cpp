/*
 * Turns a channel's proxy settings and target URL into the two things an exchange needs: where to
 * connect and the credentials to present. The two are worked out independently, so a user name
 * yields an authorization value whichever proxy is chosen, even a direct connection.
 */
#include "soap/ProxySettings.h"

#include "soap/SystemProxy.h"

namespace soap {
namespace {

// The first match wins: "ftp=a:21; HTTP=b:3128" gives "b:3128". "https=" does not match, since its
// "s" stands where the "=" must be.
QString httpEntry(const QString& list)
{
    for (const QString& entry : list.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = entry.trimmed();
        if (trimmed.startsWith(QLatin1String("http="), Qt::CaseInsensitive))
            return trimmed.mid(5).trimmed();
    }
    return {};
}

} // namespace

NetworkProxy channelProxy(const TProxySettings& settings, const QUrl& url)
{
    QString address = settings.proxy.trimmed();
    if (address.isEmpty())
        return systemProxyFor(url);
    if (address.contains(u'=')) {
        address = httpEntry(address);
        if (address.isEmpty())
            return {};
    }
    // Parsed as the authority of a URL, so "[::1]:3128" works and a port defaults to 80.
    const QUrl parsed(QStringLiteral("http://") + address);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return { NetworkProxy::Type::Http, address, 80 }; // fails to connect, never bypassed
    return { NetworkProxy::Type::Http, parsed.host(), quint16(parsed.port(80)) };
}

QByteArray proxyAuthorization(const TProxySettings& settings)
{
    if (settings.userName.isEmpty() && settings.password.isEmpty())
        return {};
    return "Basic " + (settings.userName + u':' + settings.password).toUtf8().toBase64();
}

} // namespace soap
