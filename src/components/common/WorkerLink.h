#pragma once

#include "components/common/ComponentWorker.h"
#include "components/common/WorkerFailure.h"

#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <type_traits>

namespace components {

struct WorkerOutcome;
struct WorkerProgress;
class WorkerThread;

// An owner's end of its workers (a waiting form, Novex's window): it starts one worker per attempt
// and hands the owner exactly one of send-data or send-error for the attempt it is waiting for, and
// the attempt's progress meanwhile. Deliveries arrive as queued calls on the owner's thread, where
// they are matched against the attempt number: a delivery of an attempt the owner stopped waiting
// for (detached, stopped, replaced by a new attempt, or the owner gone) is dropped without a trace.
// Make it a child of the owner.
class WorkerLink : public QObject {
    Q_OBJECT
public:
    using SendError = std::function<void(const WorkerFailure&)>;

    explicit WorkerLink(QObject* owner);
    ~WorkerLink() override;

    // Starts a new attempt with a worker that already holds its inputs; a previous attempt still
    // running is detached first.
    template<class Worker>
    void start(std::unique_ptr<Worker> worker,
        std::function<void(const typename Worker::ResultType&)> sendData, SendError sendError)
    {
        startAttempt(
            std::move(worker),
            [sendData = std::move(sendData)](const std::any& result) {
                sendData(std::any_cast<const typename Worker::ResultType&>(result));
            },
            std::move(sendError), nullptr);
    }

    // The same for a worker that reports progress.
    template<class Worker>
    requires(!std::is_void_v<typename Worker::ProgressType>) void start(std::unique_ptr<Worker> worker,
        std::function<void(const typename Worker::ResultType&)> sendData, SendError sendError,
        std::function<void(const typename Worker::ProgressType&)> sendProgress)
    {
        startAttempt(
            std::move(worker),
            [sendData = std::move(sendData)](const std::any& result) {
                sendData(std::any_cast<const typename Worker::ResultType&>(result));
            },
            std::move(sendError),
            [sendProgress = std::move(sendProgress)](const std::any& value) {
                sendProgress(std::any_cast<const typename Worker::ProgressType&>(value));
            });
    }

    // Stops waiting: the running worker goes on to its end, and what it delivers is dropped.
    void detach();

    // Stops waiting and asks the running worker to stop early (its cancel()).
    void stop();

    // True from the start of an attempt until its delivery arrives or the owner detaches.
    bool inProcess() const { return m_attempt != 0; }

private:
    void startAttempt(std::unique_ptr<ComponentWorker> worker, std::function<void(const std::any&)> sendData,
        SendError sendError, std::function<void(const std::any&)> sendProgress);
    void take(quint64 attempt, const WorkerOutcome& outcome);
    void takeProgress(quint64 attempt, const WorkerProgress& progress);

    quint64 m_attempt = 0; // the attempt being waited for, 0 when none
    QPointer<WorkerThread> m_thread; // its thread while it runs
    std::function<void(const std::any&)> m_sendData;
    SendError m_sendError;
    std::function<void(const std::any&)> m_sendProgress;
};

} // namespace components
