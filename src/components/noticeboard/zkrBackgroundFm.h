#pragma once

#include "components/common/WaitWindow.h"
#include "soap/ProxySettings.h"

namespace components {
class WorkerLink;
struct WorkerFailure;
} // namespace components

namespace noticeboard {

struct MessageBoardInputs;

// The wait window of the notice board: fetches the notices in a worker while it shows. Ends with
// Accepted and FResponse set, or with Rejected after the failure was shown in a box (or when it was
// closed before the worker delivered).
class TfmBackground : public components::WaitWindow {
    Q_OBJECT
public:
    TfmBackground();

    bool InProcess() const;

    QString FCaption;
    QString FSoftwareID;
    QString FURL;
    soap::TProxySettings FProxy;
    QString FResponse;

    MessageBoardInputs GetData() const;
    void SendData(const QString& response);
    void SendError(const components::WorkerFailure& failure);

protected:
    void startWaiting() override;
    void stopWaiting() override;

private:
    components::WorkerLink* m_workers;
};

} // namespace noticeboard
