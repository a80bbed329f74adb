#include "components/common/WorkerLink.h"

#include "components/common/WorkerThread.h"

#include <atomic>

namespace components {
namespace {

quint64 nextAttemptNumber()
{
    static std::atomic<quint64> counter { 0 };
    return ++counter;
}

} // namespace

WorkerLink::WorkerLink(QObject* form)
    : QObject(form)
{
}

WorkerLink::~WorkerLink()
{
    detach();
}

void WorkerLink::startAttempt(std::unique_ptr<ComponentWorker> worker,
    std::function<void(const std::any&)> sendData, SendError sendError)
{
    detach();
    m_attempt = nextAttemptNumber();
    m_sendData = std::move(sendData);
    m_sendError = std::move(sendError);
    auto* thread = new WorkerThread(std::move(worker), m_attempt);
    connect(thread, &WorkerThread::delivered, this, &WorkerLink::take, Qt::QueuedConnection);
    thread->launch();
}

void WorkerLink::detach()
{
    m_attempt = 0;
    m_sendData = nullptr;
    m_sendError = nullptr;
}

void WorkerLink::take(quint64 attempt, const WorkerOutcome& outcome)
{
    if (attempt == 0 || attempt != m_attempt)
        return; // an attempt this form no longer waits for
    // The handlers may start the next attempt, so they are taken out first.
    auto sendData = std::move(m_sendData);
    auto sendError = std::move(m_sendError);
    detach();
    if (outcome.succeeded)
        sendData(outcome.result);
    else
        sendError(outcome.failure);
}

} // namespace components
