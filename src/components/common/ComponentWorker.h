#pragma once

#include "components/common/HttpStatusText.h"

#include <any>
#include <atomic>

namespace components {

class WorkerThread;

// The work of one attempt of a component's service call. The form builds it with copies of its
// inputs when the attempt starts; it then runs on a thread of its own, where it also creates (and
// destroys) its own SOAP channel, so no channel is ever used by two threads.
class ComponentWorker {
public:
    explicit ComponentWorker(StatusWording wording)
        : m_wording(wording)
    {
    }
    virtual ~ComponentWorker() = default;

    ComponentWorker(const ComponentWorker&) = delete;
    ComponentWorker& operator=(const ComponentWorker&) = delete;

    // Makes the call on the worker's thread and returns its result. A failure leaves as an
    // exception: WorkerError with its code, soap::SoapError (worded by the component's table),
    // WorkerAbort (reported to nobody), or any other exception (its own text, code 0).
    virtual std::any execute() = 0;

    // Runs on the worker's thread when the program quits while the call is under way: a worker
    // whose call can be interrupted ends it here. The default does nothing; the call then runs to
    // its time-out.
    virtual void cancel() { }

    StatusWording wording() const { return m_wording; }

protected:
    // True once the program asked the worker to stop; a worker checks it between steps.
    bool stopRequested() const { return m_stopFlag && m_stopFlag->load(); }

private:
    friend class WorkerThread;
    StatusWording m_wording;
    const std::atomic_bool* m_stopFlag = nullptr;
};

// A worker whose result has a type of its own; the form's send-data receives it as that type.
template<class Result> class TypedWorker : public ComponentWorker {
public:
    using ResultType = Result;
    using ComponentWorker::ComponentWorker;

protected:
    virtual Result call() = 0;

private:
    std::any execute() final { return call(); }
};

} // namespace components
