#pragma once

#include "soap/NetworkProxy.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace soap {

// The proxy triple handed to every SOAP channel.
struct TProxySettings {
    QString proxy; // "host:port", "host" (port 80), a per-protocol list "http=host:port;https=…", or empty
    QString userName;
    QString password;
};

// The proxy a channel uses for `url`: the system configuration when the address is empty, the
// "http=" entry of a per-protocol list (none: a direct connection), else the address itself.
NetworkProxy channelProxy(const TProxySettings& settings, const QUrl& url);

// "Basic " and the Base64 of the UTF-8 "user:password" (Qt would send non-Latin-1 characters as "?");
// empty when neither a user name nor a password is given.
QByteArray proxyAuthorization(const TProxySettings& settings);

} // namespace soap
