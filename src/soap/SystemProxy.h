#pragma once

#include "soap/NetworkProxy.h"

#include <QStringList>
#include <QUrl>

namespace soap {

// The proxy the system's configuration gives for `url`, as libproxy reads it (environment
// variables, the desktop's settings, a PAC script). A direct connection when it names none, or
// none that an exchange can use, and when libproxy is not installed (the reason is logged).
// Thread-safe; each call asks anew.
NetworkProxy systemProxyFor(const QUrl& url);

// The first usable proxy among libproxy's answers ("direct://", "http://host:port",
// "socks5://host:port"…), in their order; a direct connection when "direct://" comes first or
// none is usable.
NetworkProxy proxyFromAnswers(const QStringList& answers);

} // namespace soap
