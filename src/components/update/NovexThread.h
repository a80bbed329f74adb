#pragma once

#include "components/common/ComponentWorker.h"
#include "components/update/UpdateSrvIntf.h"
#include "soap/ProxySettings.h"

#include <QString>

namespace update {

// What the wait window hands a version check when it starts (its get-data).
struct UpdateThreadInputs {
    QString softwareId;
    QString version;
    QString url; // base URL of the version service, taken as it is
    soap::TProxySettings proxy;
};

// One version check: CheckVersionNew with an empty message and code 0. Delivers the service's
// message (as the system's 8-bit code page holds it) and code. A failed HTTP exchange is worded by
// the version-check table.
class TUpdateThread : public components::TypedWorker<VersionReplyParts> {
public:
    explicit TUpdateThread(UpdateThreadInputs inputs);

protected:
    VersionReplyParts call() override;

private:
    UpdateThreadInputs m_inputs;
};

} // namespace update
