// How long quitting takes while a component's worker waits in a SOAP call to a server that accepted
// the connection and never answers, and whether the worker's thread is gone afterwards. Each run is
// a process of its own (this program started with "--once"), timed from the quit request to the
// end of the process.
#include "BlockedCall.h"

#include "components/common/WorkerThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int runs = 5;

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
    double best = 1e9;
    double worst = 0;
    int threadsLeft = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer whole;
        run.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once") });
        if (!run.waitForFinished(120000) || run.exitCode() != 0)
            qFatal("the quitting process did not end normally");
        const QList<QByteArray> figures = run.readAllStandardOutput().trimmed().split(' ');
        const double ms = figures.value(0).toDouble();
        best = std::min(best, ms);
        worst = std::max(worst, ms);
        threadsLeft = std::max(threadsLeft, figures.value(1).toInt());
    }
    std::printf("quit with a worker blocked in a SOAP call: best %.1f ms, worst %.1f ms over %d runs; "
                "worker threads left at the end: %d\n",
        best, worst, runs, threadsLeft);
    return 0;
}
