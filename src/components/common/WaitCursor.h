#pragma once

#include "soap/BlockingCallHook.h"

#include <atomic>

namespace components {

// Shows the wait cursor while a call blocks the user-interface thread (the SOAP layer brackets its
// calls with the process's blocking-call hook) and puts the previous cursor back when the call
// ends, on every path. Nested calls keep it until the outermost one ends. It counts what it did,
// so tests can see it.
class WaitCursor : public soap::BlockingCallHook {
public:
    void blockingCallStarted() override;
    void blockingCallEnded() override;

    // How many blocking calls showed the cursor, and whether one is under way.
    int timesShown() const { return m_shown.load(); }
    bool isShowing() const { return m_depth.load() > 0; }

    // The program's one instance, installed as the process's blocking-call hook. Call at start-up.
    static WaitCursor& install();

private:
    std::atomic_int m_shown { 0 };
    std::atomic_int m_depth { 0 };
};

} // namespace components
