// Quits the application while a worker waits in a SOAP call to a server that took the request and
// never answers. Exit code 0 when the quit ended the call and freed the worker's thread, and the
// form received nothing.
#include "BlockedCall.h"

#include "components/common/WorkerThread.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Longer than the bounded wait of quitting: only an aborted call ends in time.
    platform::Settings::set(platform::Setting::SoapTimeoutMs, 600000);
    testworker::BlockedCall blocked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (blocked.waiting())
            QCoreApplication::quit();
    });
    poll.start(1);
    const int rc = QCoreApplication::exec();
    return rc == 0 && components::liveWorkerCount() == 0 && blocked.probe->destroyed
            && blocked.form.data.isEmpty() && blocked.form.errors.isEmpty()
        ? 0
        : 3;
}
