#pragma once

#include "components/common/WaitWindow.h"
#include "components/common/WorkerFailure.h"
#include "components/common/WorkerLink.h"

#include <functional>
#include <memory>
#include <optional>

namespace components {

// How a wait window for one worker ended: the worker's result, or its failure; neither when the
// window was closed before the worker delivered.
template<class Result> struct WaitOutcome {
    std::optional<Result> result;
    std::optional<WorkerFailure> failure;

    bool delivered() const { return result || failure; }
};

// The wait window of a component whose worker asks the exchange once: it starts the worker made by
// `makeWorker` when it shows, closes with Accepted on the worker's result and with Rejected on its
// failure (after failed(), which may tell the user while the window still shows), and returns how
// it ended from ShowWaiting().
template<class Worker> class WorkerWaitWindow : public WaitWindow {
public:
    using Result = typename Worker::ResultType;

    WorkerWaitWindow(
        const QString& objectName, const QString& text, std::function<std::unique_ptr<Worker>()> makeWorker)
        : WaitWindow(objectName, text)
        , m_makeWorker(std::move(makeWorker))
        , m_workers(new WorkerLink(this))
    {
    }

    // True while the window waits for its worker.
    bool InProcess() const { return m_workers->inProcess(); }

    // Shows the window modally until the worker delivered or the window was closed.
    WaitOutcome<Result> ShowWaiting()
    {
        m_outcome = {};
        exec();
        return m_outcome;
    }

protected:
    virtual void failed(const WorkerFailure&) { }

    void startWaiting() override
    {
        m_workers->start(
            m_makeWorker(),
            [this](const Result& result) {
                m_outcome.result = result;
                accept();
            },
            [this](const WorkerFailure& failure) {
                m_outcome.failure = failure;
                failed(failure);
                reject();
            });
    }

    void stopWaiting() override { m_workers->detach(); }

private:
    std::function<std::unique_ptr<Worker>()> m_makeWorker;
    WorkerLink* m_workers;
    WaitOutcome<Result> m_outcome;
};

} // namespace components
