#pragma once

#include "components/common/Cancellation.h"
#include "components/common/HttpStatusText.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace soap {
class SoapChannel;
}

namespace components {

class WorkerThread;

// The one way work runs off the user-interface thread: the work of one attempt (a component's
// service call, Novex's download, its installer run). The owner builds the worker with copies of
// its inputs; the worker then runs on a thread of its own (WorkerThread), where it also creates and
// destroys what it blocks in, so nothing it uses is shared with another thread. Its result, its
// failure and its progress reach the owner by queued signals (WorkerLink).
class ComponentWorker {
public:
    explicit ComponentWorker(StatusWording wording = StatusWording::NoticesAndSignIn);
    virtual ~ComponentWorker();

    ComponentWorker(const ComponentWorker&) = delete;
    ComponentWorker& operator=(const ComponentWorker&) = delete;

    // Makes the call on the worker's thread and returns its result. A failure leaves as an
    // exception: WorkerError with its code, soap::SoapError (worded by the component's table),
    // WorkerAbort (reported to nobody), or any other exception (its own text, code 0).
    virtual std::any execute() = 0;

    // Asks the worker to end early; runs on the thread that asks (the program quitting, a window
    // stopping its download) while the worker's thread is blocked in its call. The default ends what
    // the worker blocks in: the exchange of its SOAP channel and every abort step it registered
    // (cancellation()). An override calls this one too. Nothing is delivered afterwards.
    virtual void cancel();

    StatusWording wording() const { return m_wording; }

protected:
    // True once the worker was asked to stop; a worker checks it between steps.
    bool stopRequested() const { return m_cancellation.isCancelled(); }

    // Where a worker registers what cancel() must abort besides its channel.
    Cancellation& cancellation() { return m_cancellation; }

    // The worker's own SOAP channel, made on first use on the worker's thread and freed with the
    // worker; cancel() aborts its exchange. Raises WorkerAbort once the worker was asked to stop.
    soap::SoapChannel& channel();

    // Sends a progress value to the owner (queued; dropped once the owner stopped waiting).
    void reportProgress(std::any progress);

private:
    friend class WorkerThread;
    StatusWording m_wording;
    Cancellation m_cancellation;
    std::function<void(std::any)> m_progressSink; // set by the worker's thread
    std::unique_ptr<soap::SoapChannel> m_channel;
    std::optional<Cancellation::Registration> m_channelAbort; // released before the channel goes
};

// A worker whose result (and progress) has a type of its own; the owner receives it as that type.
template<class Result, class Progress = void> class TypedWorker : public ComponentWorker {
public:
    using ResultType = Result;
    using ProgressType = Progress;
    using ComponentWorker::ComponentWorker;

protected:
    virtual Result call() = 0;

    template<class P = Progress> void progress(const P& value) requires(!std::is_void_v<Progress>)
    {
        reportProgress(std::any(value));
    }

private:
    std::any execute() final { return call(); }
};

} // namespace components
