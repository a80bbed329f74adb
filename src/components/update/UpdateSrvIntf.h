#pragma once

#include <QString>

namespace soap {
class SoapChannel;
}

// The version service "IUpdateSrv" as the client speaks it. Registered without a namespace of its
// own, so its namespace is the default one of the unit "UpdateSrvIntf".
namespace update {

inline constexpr char updateSrvNamespace[] = "urn:UpdateSrvIntf-IUpdateSrv";
// Appended to the base URL of the version service.
inline constexpr char updateSrvServicePath[] = "/soap/IUpdateSrv";

// The in-and-out parts strErrMsg and iErrCode, as sent and as the service sends them back.
struct VersionReplyParts {
    QString strErrMsg;
    int iErrCode = 0;
};

// CheckVersionNew(strSoftwareID, strVersion, strErrMsg, iErrCode); its Integer result is not used.
// Failures are soap::SoapError.
VersionReplyParts CheckVersionNew(soap::SoapChannel& channel, const QString& strSoftwareID,
    const QString& strVersion, const VersionReplyParts& sent = {});

// GetDownloadLinkNew(strSoftwareID, strErrMsg, iErrCode): the download link, with the two parts
// as the service sent them back. Failures are soap::SoapError.
struct DownloadLinkReply {
    QString link;
    VersionReplyParts parts;
};
DownloadLinkReply GetDownloadLinkNew(
    soap::SoapChannel& channel, const QString& strSoftwareID, const VersionReplyParts& sent);

} // namespace update
