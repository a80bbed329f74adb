#pragma once

namespace soap {

// Told when a call starts and stops blocking the application's main (user-interface) thread, so that
// the GUI can show a wait cursor meanwhile. The SOAP layer stays free of GUI code: the GUI installs
// an implementation once.
class BlockingCallHook {
public:
    virtual ~BlockingCallHook() = default;
    virtual void blockingCallStarted() = 0;
    virtual void blockingCallEnded() = 0;
};

// Installs the process-wide hook (nullptr removes it) and returns the one it replaces. The hook is
// not owned; it must outlive every call that may use it. Safe from any thread.
BlockingCallHook* setBlockingCallHook(BlockingCallHook* hook);

// Brackets one blocking call: when made on the main thread with a hook installed, the hook's
// started() runs on construction and its ended() on destruction, on every path (return, error,
// exception). Elsewhere, or before the application object exists, it does nothing.
class BlockingCallScope {
public:
    BlockingCallScope();
    ~BlockingCallScope();
    BlockingCallScope(const BlockingCallScope&) = delete;
    BlockingCallScope& operator=(const BlockingCallScope&) = delete;

private:
    BlockingCallHook* m_hook;
};

} // namespace soap
