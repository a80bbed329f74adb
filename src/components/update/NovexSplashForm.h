#pragma once

#include "components/common/WaitWindow.h"
#include "components/update/UpdateSrvIntf.h"
#include "soap/ProxySettings.h"

namespace components {
class WorkerLink;
struct WorkerFailure;
} // namespace components

namespace update {

struct UpdateThreadInputs;

// The wait window of the version check: runs the check in a worker while it shows. Ends with
// Accepted and the service's message and code, or with Rejected and code 1 with the failure's
// text. Closed before the worker delivered, it ends with Rejected and FDelivered false.
class TFormSplashNovex : public components::WaitWindow {
    Q_OBJECT
public:
    TFormSplashNovex();

    bool InProcess() const;

    QString FSoftwareID;
    QString FVersion;
    QString FURL;
    soap::TProxySettings FProxy;
    QString FErrMsg;
    int FErrCode = 0;
    bool FDelivered = false;

    UpdateThreadInputs GetData() const;
    void SendData(const VersionReplyParts& reply);
    void SendError(const components::WorkerFailure& failure);

protected:
    void startWaiting() override;
    void stopWaiting() override;

private:
    components::WorkerLink* m_workers;
};

} // namespace update
