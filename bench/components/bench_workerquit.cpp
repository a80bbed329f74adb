// How long quitting takes while a component's worker waits in a SOAP call to a server that accepted
// the connection and never answers, and whether the worker's thread is gone afterwards. Each run is
// a process of its own (this program started with "--once"), timed from the quit request to the
// end of the process.
#include "BenchCompare.h"
#include "BlockedCall.h"

#include "components/common/WorkerThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 7;

// One process: a worker blocked in its call, then quit. Prints the time from the quit request to
// the end of the event loop and the number of worker threads still alive.
int quitOnce(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    testworker::BlockedCall blocked;
    QElapsedTimer quitting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (blocked.waiting() && !quitting.isValid()) {
            quitting.start();
            QCoreApplication::quit();
        }
    });
    poll.start(1);
    QCoreApplication::exec();
    std::printf("%.1f %d\n", double(quitting.nsecsElapsed()) / 1e6, components::liveWorkerCount());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0)
        return quitOnce(argc, argv);

    QCoreApplication app(argc, argv);
    std::vector<double> quitMs;
    int threadsLeft = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once") });
        if (!run.waitForFinished(120000) || run.exitCode() != 0)
            qFatal("the quitting process did not end normally");
        const QList<QByteArray> figures = run.readAllStandardOutput().trimmed().split(' ');
        quitMs.push_back(figures.value(0).toDouble());
        threadsLeft = std::max(threadsLeft, figures.value(1).toInt());
    }
    bench::printGoal("worker threads left after quitting during a blocked SOAP call", "threads", threadsLeft,
        bench::Goal::atMost(0), "",
        bench::spreadText("quit", bench::spreadOf(quitMs), "ms") + " | " + std::to_string(runs) + " runs", 0);
    return 0;
}
