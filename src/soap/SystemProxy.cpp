#include "soap/SystemProxy.h"

#include "platform/Error.h"
#include "soap/ProxyLibrary.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <mutex>

Q_LOGGING_CATEGORY(lcSystemProxy, "harvella.soap.proxy")

namespace soap {
namespace {

// libproxy's answers for `url`; throws platform::Error when the library cannot be had.
QStringList askLibproxy(const QUrl& url)
{
    const ProxyLibrary& library = ProxyLibrary::get();
    // A factory per query, one query at a time: a factory is not meant to be shared by threads, and
    // a query is made once per channel.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    ProxyLibrary::Factory* factory = library.factory_new();
    if (!factory)
        throw platform::Error(QStringLiteral("libproxy made no proxy factory"));
    char** proxies = library.factory_get_proxies(factory, url.toEncoded().constData());
    QStringList answers;
    for (char** proxy = proxies; proxy && *proxy; ++proxy)
        answers.append(QString::fromUtf8(*proxy));
    if (proxies && library.factory_free_proxies) {
        library.factory_free_proxies(proxies);
    } else if (proxies) {
        for (char** proxy = proxies; *proxy; ++proxy)
            std::free(*proxy);
        std::free(proxies);
    }
    library.factory_free(factory);
    return answers;
}

} // namespace

NetworkProxy proxyFromAnswers(const QStringList& answers)
{
    for (const QString& answer : answers) {
        const QUrl url(answer.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("direct"))
            return {};
        NetworkProxy proxy;
        if (scheme == QLatin1String("http"))
            proxy.type = NetworkProxy::Type::Http;
        else if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks"))
            proxy.type = NetworkProxy::Type::Socks5;
        else
            continue; // a kind an exchange cannot use (socks4, https, pac+…) or no URL at all
        proxy.host = url.host();
        const int port = url.port(0);
        if (proxy.host.isEmpty() || port < 0 || port > 65535)
            continue;
        proxy.port = quint16(port);
        return proxy;
    }
    return {};
}

NetworkProxy systemProxyFor(const QUrl& url)
{
    try {
        return proxyFromAnswers(askLibproxy(url));
    } catch (const platform::Error& e) {
        qCWarning(lcSystemProxy) << "no system proxy:" << e.message();
        return {};
    }
}

} // namespace soap
