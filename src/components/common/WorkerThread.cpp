#include "components/common/WorkerThread.h"

#include "platform/Error.h"
#include "soap/SoapError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>

namespace components {
namespace {

// Every worker thread not freed yet. Threads are added and freed on the thread that starts them
// (the user-interface thread); the mutex only guards against a worker started elsewhere.
struct LiveWorkers {
    QMutex mutex;
    QList<WorkerThread*> threads;
    QPointer<QCoreApplication> hookedApplication;
};

LiveWorkers& liveWorkers()
{
    static LiveWorkers live;
    return live;
}

// Quitting stops the workers first, once per application object.
void hookQuit(LiveWorkers& live)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || live.hookedApplication == app)
        return;
    live.hookedApplication = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopLiveWorkers(); });
}

WorkerOutcome runGuarded(ComponentWorker& worker, bool& aborted)
{
    WorkerOutcome outcome;
    try {
        outcome.result = worker.execute();
        outcome.succeeded = true;
    } catch (const WorkerAbort&) {
        aborted = true;
    } catch (const WorkerError& e) {
        outcome.failure = e.failure();
    } catch (const soap::SoapError& e) {
        outcome.failure = soapFailure(e, worker.wording());
    } catch (const std::exception& e) {
        outcome.failure = { platform::messageOf(e), 0 };
    } catch (...) {
        outcome.failure = { QStringLiteral("Unexpected failure of the worker thread"), 0 };
    }
    return outcome;
}

} // namespace

WorkerThread::WorkerThread(std::unique_ptr<ComponentWorker> worker, quint64 attempt)
    : m_worker(std::move(worker))
    , m_attempt(attempt)
{
    m_worker->m_progressSink = [this](std::any value) {
        if (!m_stop)
            emit progressed(m_attempt, WorkerProgress { std::move(value) });
    };
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

WorkerThread::~WorkerThread()
{
    // Freed only after the thread ended (finished, or found ended when quitting).
    wait();
    LiveWorkers& live = liveWorkers();
    QMutexLocker lock(&live.mutex);
    live.threads.removeOne(this);
}

void WorkerThread::launch()
{
    LiveWorkers& live = liveWorkers();
    {
        QMutexLocker lock(&live.mutex);
        live.threads.append(this);
        hookQuit(live);
    }
    start();
}

void WorkerThread::requestStop()
{
    m_stop = true;
    QMutexLocker lock(&m_workerMutex);
    if (m_worker)
        m_worker->cancel();
}

void WorkerThread::run()
{
    bool aborted = m_stop;
    WorkerOutcome outcome;
    if (!aborted)
        outcome = runGuarded(*m_worker, aborted);
    {
        // The worker, and with it its SOAP channel, is freed on the thread that used it.
        QMutexLocker lock(&m_workerMutex);
        m_worker.reset();
    }
    if (!aborted && !m_stop)
        emit delivered(m_attempt, outcome);
}

int stopLiveWorkers(std::chrono::milliseconds wait)
{
    LiveWorkers& live = liveWorkers();
    QList<QPointer<WorkerThread>> threads;
    {
        QMutexLocker lock(&live.mutex);
        for (WorkerThread* thread : std::as_const(live.threads))
            threads.append(thread);
    }
    for (const QPointer<WorkerThread>& thread : threads)
        thread->requestStop();

    const QDeadlineTimer deadline(wait);
    int stillRunning = 0;
    for (const QPointer<WorkerThread>& thread : threads) {
        if (thread->wait(deadline))
            delete thread.data();
        else
            ++stillRunning; // left to end with the process; never deleted while it runs
    }
    return stillRunning;
}

int liveWorkerCount()
{
    LiveWorkers& live = liveWorkers();
    QMutexLocker lock(&live.mutex);
    return int(live.threads.size());
}

} // namespace components
