/*
 * Follows one attempt from start to delivery. startAttempt() numbers it, stores the handlers and
 * launches a thread whose queued signals come back to take() and takeProgress(), which compare the
 * number they receive with m_attempt. detach() zeroes that number and drops the handlers, so later
 * deliveries are ignored while the thread runs on.
 */
#include "components/common/WorkerLink.h"

#include "components/common/WorkerThread.h"

#include <atomic>

namespace components {
namespace {

quint64 nextAttemptNumber()
{
    // Shared by all links and counting from 1, which leaves 0 free to mean no attempt.
    static std::atomic<quint64> counter { 0 };
    return ++counter;
}

} // namespace

WorkerLink::WorkerLink(QObject* owner)
    : QObject(owner)
{
}

WorkerLink::~WorkerLink()
{
    detach();
}

void WorkerLink::startAttempt(std::unique_ptr<ComponentWorker> worker,
    std::function<void(const std::any&)> sendData, SendError sendError,
    std::function<void(const std::any&)> sendProgress)
{
    detach();
    m_attempt = nextAttemptNumber();
    m_sendData = std::move(sendData);
    m_sendError = std::move(sendError);
    m_sendProgress = std::move(sendProgress);
    auto* thread = new WorkerThread(std::move(worker), m_attempt);
    m_thread = thread;
    connect(thread, &WorkerThread::delivered, this, &WorkerLink::take, Qt::QueuedConnection);
    connect(thread, &WorkerThread::progressed, this, &WorkerLink::takeProgress, Qt::QueuedConnection);
    thread->launch();
}

void WorkerLink::detach()
{
    m_attempt = 0;
    m_thread = nullptr;
    m_sendData = nullptr;
    m_sendError = nullptr;
    m_sendProgress = nullptr;
}

void WorkerLink::stop()
{
    // Copied because detach() clears m_thread; the pointer is null if the thread object is already
    // freed.
    const QPointer<WorkerThread> thread = m_thread;
    detach();
    if (thread)
        thread->requestStop();
}

void WorkerLink::take(quint64 attempt, const WorkerOutcome& outcome)
{
    if (attempt == 0 || attempt != m_attempt)
        return; // an attempt this owner no longer waits for
    // The handlers may start the next attempt, so they are taken out first.
    auto sendData = std::move(m_sendData);
    auto sendError = std::move(m_sendError);
    // Ends the wait before the handler runs, so a form that closes itself there finds no worker
    // left to stop.
    detach();
    if (outcome.succeeded)
        sendData(outcome.result);
    else
        sendError(outcome.failure);
}

void WorkerLink::takeProgress(quint64 attempt, const WorkerProgress& progress)
{
    if (attempt == 0 || attempt != m_attempt || !m_sendProgress)
        return;
    // The handler may stop the attempt, which drops the link's copy of it.
    const auto sendProgress = m_sendProgress;
    sendProgress(progress.value);
}

} // namespace components
