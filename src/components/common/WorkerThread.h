#pragma once

#include "components/common/ComponentWorker.h"
#include "components/common/WorkerFailure.h"

#include <QMetaType>
#include <QMutex>
#include <QThread>

#include <any>
#include <atomic>
#include <chrono>
#include <memory>

namespace components {

// What one attempt delivers: its result or its failure. An aborted attempt delivers nothing.
struct WorkerOutcome {
    bool succeeded = false;
    std::any result;
    WorkerFailure failure;
};

// A progress value of a running attempt.
struct WorkerProgress {
    std::any value;
};

// The thread of one attempt. It runs its worker once, delivers the outcome by the queued signal
// `delivered` and ends; the thread object then frees itself on the thread that started it. It is
// never terminated: a stop request only asks the worker to end early.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    WorkerThread(std::unique_ptr<ComponentWorker> worker, quint64 attempt);
    ~WorkerThread() override;

    quint64 attempt() const { return m_attempt; }

    // Starts the thread and keeps it in the list of live workers until its object is freed.
    void launch();

    // Asks the worker to stop: runs its cancel() on the calling thread, which ends what the worker
    // blocks in. Nothing is delivered after a stop request. Any thread may call it.
    void requestStop();

signals:
    void delivered(quint64 attempt, const components::WorkerOutcome& outcome);
    void progressed(quint64 attempt, const components::WorkerProgress& progress);

protected:
    void run() override;

private:
    QMutex m_workerMutex; // guards m_worker against a stop request while the worker goes away
    std::unique_ptr<ComponentWorker> m_worker;
    const quint64 m_attempt;
    std::atomic_bool m_stop { false };
};

// The longest quitting waits for live workers before the process ends without them.
inline constexpr std::chrono::milliseconds workerQuitWait { 2000 };

// Asks every live worker to stop and waits for them together, at most `wait`. Workers that ended
// are freed; a worker still running is left alone (never deleted while it runs) and ends with the
// process. Returns how many are still running. Run when the application is about to quit.
int stopLiveWorkers(std::chrono::milliseconds wait = workerQuitWait);

// The number of worker threads that have not been freed yet.
int liveWorkerCount();

} // namespace components

Q_DECLARE_METATYPE(components::WorkerOutcome)
Q_DECLARE_METATYPE(components::WorkerProgress)
