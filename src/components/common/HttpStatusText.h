#pragma once

#include <QString>

namespace components {

// Which wording a component gives a failed HTTP exchange. Service location, the notice board and
// sign-in share one status table; the version check has its own. Only service location also
// recognises a reset connection.
enum class StatusWording {
    ServiceLocation,
    NoticesAndSignIn,
    VersionCheck,
};

// The text shown for a failed HTTP exchange: the fixed Russian text of a known status; otherwise
// the transport's message, or a Russian phrase when that message (in any letter case) says that no
// connection could be made or that the connection was reset. Never fails.
QString HTTPStatusText(int status, const QString& message, StatusWording wording);

} // namespace components
