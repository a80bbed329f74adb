#include "soap/ProxySettings.h"

#include <QNetworkProxyFactory>

namespace soap {
namespace {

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

QNetworkProxy channelProxy(const TProxySettings& settings, const QUrl& url)
{
    QString address = settings.proxy.trimmed();
    if (address.isEmpty()) {
        const QList<QNetworkProxy> system
            = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        return system.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : system.first();
    }
    if (address.contains(u'=')) {
        address = httpEntry(address);
        if (address.isEmpty())
            return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    // Parsed as the authority of a URL, so "[::1]:3128" works and a port defaults to 80.
    const QUrl parsed(QStringLiteral("http://") + address);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::HttpProxy, address, 80); // fails to connect, never bypassed
    return QNetworkProxy(QNetworkProxy::HttpProxy, parsed.host(), quint16(parsed.port(80)));
}

QByteArray proxyAuthorization(const TProxySettings& settings)
{
    if (settings.userName.isEmpty() && settings.password.isEmpty())
        return {};
    return "Basic " + (settings.userName + u':' + settings.password).toUtf8().toBase64();
}

} // namespace soap
