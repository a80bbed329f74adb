#pragma once

#include "components/common/WorkerWaitWindow.h"
#include "components/noticeboard/zkrMessageBoardThread.h"

namespace noticeboard {

// The wait window of the notice board: fetches the notices in a worker while it shows. A failure is
// shown in a box before the window closes; closing it before the worker delivered ends the wait.
class TfmBackground : public components::WorkerWaitWindow<TMessageBoardThread> {
    Q_OBJECT
public:
    explicit TfmBackground(MessageBoardInputs inputs);

protected:
    void failed(const components::WorkerFailure& failure) override;
};

} // namespace noticeboard
