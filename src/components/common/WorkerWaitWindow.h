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

// How closing a wait window before its worker delivered treats the worker.
enum class OnClose {
    Detach, // the worker goes on to its own end, and what it delivers is dropped
    Stop, // the worker is asked to stop at once too; the window offers the button "Прервать"
};

// The wait window of a component whose worker does one piece of work: it starts the worker made by
// `makeWorker` when it shows, closes with Accepted on the worker's result and with Rejected on its
// failure (after failed(), which may tell the user while the window still shows), and returns how
// it ended from ShowWaiting().
template<class Worker> class WorkerWaitWindow : public WaitWindow {
public:
    using Result = typename Worker::ResultType;

    WorkerWaitWindow(const QString& objectName, const QString& text,
        std::function<std::unique_ptr<Worker>()> makeWorker, OnClose onClose = OnClose::Detach)
        : WaitWindow(objectName, text)
        , m_makeWorker(std::move(makeWorker))
        , m_workers(new WorkerLink(this))
        , m_onClose(onClose)
    {
        if (m_onClose == OnClose::Stop)
            addStopButton();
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

    // Shows the window modally without a loop of its own, so whatever showed it returns at once;
    // `then` receives how it ended once the window closed, unless `receiver` is gone by then. For
    // windows shown from another window's event handling, where a loop of their own would hold
    // that handler until they close.
    void ShowWaitingThen(QObject* receiver, std::function<void(const WaitOutcome<Result>&)> then)
    {
        m_outcome = {};
        connect(
            this, &QDialog::finished, receiver, [this, then = std::move(then)] { then(m_outcome); },
            Qt::SingleShotConnection);
        setWindowModality(Qt::ApplicationModal);
        show();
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

    void stopWaiting() override
    {
        if (m_onClose == OnClose::Stop)
            m_workers->stop();
        else
            m_workers->detach();
    }

private:
    std::function<std::unique_ptr<Worker>()> m_makeWorker;
    WorkerLink* m_workers;
    OnClose m_onClose;
    WaitOutcome<Result> m_outcome;
};

} // namespace components
