// Start-up of Harvella to its first painted main window against a Qt hello-world window, as whole
// processes with the same platform and flags: the time from starting the process to the end of
// the window's first paint (the process then quits), and the resident memory at that moment.
// `bench_startup` runs both in turn; `bench_startup --child hello|harvella` is one start-up.
#include "BenchCompare.h"

#include "bidloader/ProgramStart.h"
#include "bidloader/main_Form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

// Resident memory of this process in megabytes, from the kernel's accounting.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Quits once the window's first paint is done, printing the memory then.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs after this paint event has been handled.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("rss %.1f\n", residentMb());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

// The steps of the program's main(), then the message loop until the first paint.
int harvella(int argc, char* argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvella"));
    loadProgramSettings();
    ProgramWindows windows;
    Tmain_Form& mainForm = windows.mainForm();
    FirstPaint firstPaint;
    mainForm.installEventFilter(&firstPaint);
    mainForm.setGeometry(mainForm.screen()->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}

int hello(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Здравствуй, мир")));
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}

struct Run {
    double ms = 0;
    double rssMb = 0;
};

Run startOnce(const QString& self, const QString& which)
{
    QProcess child;
    // The platform's warnings of every run would drown the figures: "--child <which>" shows them.
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(self, { QStringLiteral("--child"), which });
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        qFatal("the %s start-up failed: run \"%s --child %s\" to see why", qPrintable(which),
            qPrintable(self), qPrintable(which));
    Run run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.indexOf("rss ");
    if (at < 0)
        qFatal("the %s start-up printed no memory figure", qPrintable(which));
    run.rssMb = out.mid(at + 4).trimmed().toDouble();
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return qstrcmp(argv[2], "harvella") == 0 ? harvella(argc, argv) : hello(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> harvellaRss;
    std::vector<double> helloRss;
    const bench::Comparison startUp = bench::interleave(
        2, 20,
        [&] {
            const Run run = startOnce(self, QStringLiteral("harvella"));
            harvellaRss.push_back(run.rssMb);
            return run.ms;
        },
        [&] {
            const Run run = startOnce(self, QStringLiteral("hello"));
            helloRss.push_back(run.rssMb);
            return run.ms;
        });
    bench::printRatioGoal("start-up", startUp, 1.5, "Harvella", "hello world");
    // The warm-up runs' figures are left out, as their times are.
    const bench::Comparison memory { { harvellaRss.begin() + 2, harvellaRss.end() },
        { helloRss.begin() + 2, helloRss.end() } };
    bench::printDifferenceGoal("idle memory", memory, 30, "Harvella", "hello world", "MB");
    return 0;
}
