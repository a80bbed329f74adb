#pragma once

#include "components/common/ComponentWorker.h"
#include "components/common/WorkerFailure.h"

#include <QObject>

#include <any>
#include <functional>
#include <memory>

namespace components {

struct WorkerOutcome;

// A waiting form's end of its workers: it starts one worker per attempt and hands the form exactly
// one of send-data or send-error for the attempt it is waiting for. Deliveries arrive as queued
// calls on the form's thread, where they are matched against the attempt number: a delivery of an
// attempt the form stopped waiting for (detached, replaced by a new attempt, or the form gone) is
// dropped without a trace. Make it a child of the form.
class WorkerLink : public QObject {
    Q_OBJECT
public:
    using SendError = std::function<void(const WorkerFailure&)>;

    explicit WorkerLink(QObject* form);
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
            std::move(sendError));
    }

    // Stops waiting: the running worker goes on to its end, and what it delivers is dropped.
    void detach();

    // True from the start of an attempt until its delivery arrives or the form detaches.
    bool inProcess() const { return m_attempt != 0; }

private:
    void startAttempt(std::unique_ptr<ComponentWorker> worker, std::function<void(const std::any&)> sendData,
        SendError sendError);
    void take(quint64 attempt, const WorkerOutcome& outcome);

    quint64 m_attempt = 0; // the attempt being waited for, 0 when none
    std::function<void(const std::any&)> m_sendData;
    SendError m_sendError;
};

} // namespace components
