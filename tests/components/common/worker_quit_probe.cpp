// Quits the application while a worker that never looks at its stop request is still running;
// the process must end by itself with exit code 0.
#include "ScriptedWorker.h"

#include "components/common/WorkerThread.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    auto probe = std::make_shared<testworker::Probe>();
    testworker::Form form;
    form.startAttempt(testworker::Action::Hang, probe);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (probe->entered)
            QCoreApplication::quit();
    });
    poll.start(1);
    const int rc = app.exec();
    return rc == 0 && components::liveWorkerCount() == 1 && form.data.isEmpty() ? 0 : 3;
}
