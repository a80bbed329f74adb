#pragma once

#include "components/common/WorkerWaitWindow.h"
#include "components/update/NovexThread.h"

namespace update {

// The wait window of the version check: runs the check in a worker while it shows. ShowWaiting()
// gives the service's message and code, or the failure; neither when the window was closed before
// the worker delivered.
class TFormSplashNovex : public components::WorkerWaitWindow<TUpdateThread> {
    Q_OBJECT
public:
    explicit TFormSplashNovex(UpdateThreadInputs inputs);
};

} // namespace update
