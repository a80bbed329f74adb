#include "bidloader/mainwindow/ApplicationTerminate.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace program {
namespace {

TerminateHook& hook()
{
    static TerminateHook installed;
    return installed;
}

} // namespace

void terminate()
{
    if (hook()) {
        hook()();
        return;
    }
    // Queued, so the command that asked ends first and the outermost loop is the one that ends.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void setTerminateHook(TerminateHook hook_)
{
    hook() = std::move(hook_);
}

} // namespace program
