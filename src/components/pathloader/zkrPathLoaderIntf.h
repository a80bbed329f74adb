#pragma once

#include <QString>

namespace soap {
class SoapChannel;
}

// The service-location service "IPathLoaderSrv" as the client speaks it.
namespace pathloader {

inline constexpr char pathLoaderNamespace[] = "urn:uPathLoaderIntf-IPathLoaderSrv";
// Appended to a locator base URL to reach the service.
inline constexpr char pathLoaderServicePath[] = "/soap/IPathLoaderSrv";

// The answer of GetDllPathAndMenu. When `result` is true, `menu` holds the captions of the offered
// connections and `paths` their service base URLs (see zkrPathLoaderReply.h); otherwise `msg` is
// the locator's explanation.
struct PathLoaderAnswer {
    bool result = false;
    QString menu;
    QString paths;
    QString msg;
};

// Calls GetDllPathAndMenu(SoftwareID, MenuID) on the channel's URL. Failures are soap::SoapError.
PathLoaderAnswer GetDllPathAndMenu(
    soap::SoapChannel& channel, const QString& softwareId, const QString& menuId);

} // namespace pathloader
