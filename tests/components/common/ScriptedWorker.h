#pragma once

#include "components/common/ComponentWorker.h"
#include "components/common/WorkerFailure.h"
#include "components/common/WorkerLink.h"

#include <QSemaphore>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

namespace testworker {

// What a scripted worker does once its gate opens.
enum class Action {
    Succeed,
    FailWithCode,
    FailSoapHttp,
    FailPlain,
    Abort,
    Hang, // ignores stop requests until released
    CallServer, // a real SOAP call to the probe's url, blocking as every component's call does
    ReportProgress, // reports 1 and 2, then succeeds
};

// What the test sees of a worker from outside.
struct Probe {
    QSemaphore gate; // the worker waits here when `gated`
    std::atomic_bool entered { false }; // the worker's call has begun
    std::atomic_bool destroyed { false };
    std::atomic_bool destroyedOnOwnThread { false };
    std::atomic_bool release { false }; // ends a hanging worker
    QUrl url; // the service a calling worker asks
};

// A worker that does what its test says. It keeps the contract's own cancel(), so a stop request
// reaches it exactly as it reaches a component's worker.
class ScriptedWorker : public components::TypedWorker<QString, int> {
public:
    ScriptedWorker(Action action, std::shared_ptr<Probe> probe, bool gated = false);
    ~ScriptedWorker() override;

protected:
    QString call() override;

private:
    Action m_action;
    std::shared_ptr<Probe> m_probe;
    bool m_gated;
    QThread* m_thread = nullptr;
};

// A waiting form with its worker link, recording what reaches it and on which thread.
class Form : public QObject {
public:
    Form();
    void startAttempt(Action action, const std::shared_ptr<Probe>& probe, bool gated = false);

    components::WorkerLink* link;
    QStringList data;
    QList<int> progress;
    QList<components::WorkerFailure> errors;
    bool deliveredOffThread = false;
};

} // namespace testworker
