#pragma once

#include "components/common/ComponentWorker.h"
#include "components/common/WorkerFailure.h"
#include "components/common/WorkerLink.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace testworker {

// What a scripted worker does once its gate opens.
enum class Action { Succeed, FailWithCode, FailSoapHttp, FailPlain, Abort, WaitForCancel, Hang };

// What the test sees of a worker from outside.
struct Probe {
    QSemaphore gate; // the worker waits here when `gated`
    std::atomic_bool entered { false }; // the worker's call has begun
    std::atomic_bool destroyed { false };
    std::atomic_bool destroyedOnOwnThread { false };
    std::atomic_bool cancelledOnOwnThread { false };
    std::atomic_bool release { false }; // ends a hanging worker
};

class ScriptedWorker : public components::TypedWorker<QString> {
public:
    ScriptedWorker(Action action, std::shared_ptr<Probe> probe, bool gated = false);
    ~ScriptedWorker() override;
    void cancel() override;

protected:
    QString call() override;

private:
    Action m_action;
    std::shared_ptr<Probe> m_probe;
    bool m_gated;
    QThread* m_thread = nullptr;
    QEventLoop* m_loop = nullptr;
};

// A waiting form with its worker link, recording what reaches it and on which thread.
class Form : public QObject {
public:
    Form();
    void startAttempt(Action action, const std::shared_ptr<Probe>& probe, bool gated = false);

    components::WorkerLink* link;
    QStringList data;
    QList<components::WorkerFailure> errors;
    bool deliveredOffThread = false;
};

} // namespace testworker
