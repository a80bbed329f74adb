/*
 * Keeps the installed hook in one atomic pointer, which each scope reads when it is constructed.
 */
#include "soap/BlockingCallHook.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace soap {
namespace {

std::atomic<BlockingCallHook*> installedHook { nullptr };

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

BlockingCallHook* setBlockingCallHook(BlockingCallHook* hook)
{
    return installedHook.exchange(hook);
}

// The pointer is kept for the destructor, so both notifications reach the same hook even if
// another is installed in between.
BlockingCallScope::BlockingCallScope()
    : m_hook(onMainThread() ? installedHook.load() : nullptr)
{
    if (m_hook)
        m_hook->blockingCallStarted();
}

BlockingCallScope::~BlockingCallScope()
{
    if (m_hook)
        m_hook->blockingCallEnded();
}

} // namespace soap
