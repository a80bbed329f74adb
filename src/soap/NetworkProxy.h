#pragma once

#include <QString>
#include <QtGlobal>

namespace soap {

// Where an HTTP exchange connects: straight to the server, or through an HTTP or SOCKS5 proxy.
struct NetworkProxy {
    enum class Type { None, Http, Socks5 };

    Type type = Type::None;
    QString host; // a name or an address, IPv6 without brackets
    quint16 port = 0; // 0: not given, the type's usual port

    bool operator==(const NetworkProxy&) const = default;
};

} // namespace soap
