// Start-up of Harvella to its first painted main window against Qt hello-world windows, as whole
// processes with the same flags (startup_harvella and startup_hello, beside this program). The floor
// of the goal is a hello world of the main window's size (maximised, as the main window is, showing
// one label); a minimal one (a label at its own size) is printed beside it.
//
// The goal is judged on a display, as a person sees it: on an Xvfb display of the benchmark's own,
// from the start of the process to the first painted pixels of its window on the display, seen from
// outside the process (DisplayFirstPaint.h). Offscreen, the time from starting the process to the
// end of the window's first paint inside it (the process then quits; its exit is not counted) is
// printed beside it.
//
// Warm starts are interleaved round by round after a warm-up. A cold start is one whose program
// and libraries were first evicted from the page cache (those pages that no other process of the
// machine has mapped: the eviction reaches no further), again interleaved. The memory is the
// resident memory when idle, 3 s after the first paint.
#include "BenchCompare.h"
#include "DisplayFirstPaint.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

struct Run {
    double ms = 0;
    double rssMb = 0;
    QList<QByteArray> files;
};

// One start of the program, to the end of its first paint; its output's figures (FirstPaint.h).
Run startOnce(const QString& program, const QStringList& arguments)
{
    QProcess child;
    // The platform's warnings of every run would drown the figures: run the program alone to see them.
    child.setStandardErrorFile(QProcess::nullDevice());
    const auto started = std::chrono::steady_clock::now().time_since_epoch();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("%s failed: run it alone to see why", qPrintable(program));
    Run run;
    bool painted = false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("painted ")) {
            painted = true;
            run.ms = double(line.mid(8).toLongLong()
                         - std::chrono::duration_cast<std::chrono::nanoseconds>(started).count())
                / 1e6;
        } else if (line.startsWith("rss ")) {
            run.rssMb = line.mid(4).toDouble();
        } else if (line.startsWith("file ")) {
            run.files.append(line.mid(5));
        }
    }
    if (!painted)
        qFatal("%s printed no figures", qPrintable(program));
    return run;
}

// Drops the files' pages from the page cache, where no process has them mapped.
void evict(const QList<QByteArray>& files)
{
    for (const QByteArray& file : files) {
        const int fd = open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// A program of the comparison: its path, its arguments, the files it maps.
struct Side {
    QString program;
    QStringList arguments;
    QList<QByteArray> files;

    double start(const QStringList& more = {}) const { return startOnce(program, arguments + more).ms; }
    double coldStart() const
    {
        evict(files);
        return start();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    Side harvella { folder + QStringLiteral("startup_harvella"), {}, {} };
    Side hello { folder + QStringLiteral("startup_hello"), {}, {} };
    Side minimal { folder + QStringLiteral("startup_hello"), { QStringLiteral("--minimal") }, {} };
    for (Side* side : { &harvella, &hello, &minimal })
        side->files
            = startOnce(side->program, side->arguments + QStringList { QStringLiteral("--files") }).files;

    constexpr int rounds = 21;
    {
        // The goal's figure: 21 rounds let two runs differ by 5 %.
        constexpr int displayRounds = 41;
        bench::DisplayFirstPaint display;
        const bench::Comparison shown = bench::interleave(
            2, displayRounds, [&] { return display.start(harvella.program, harvella.arguments); },
            [&] { return display.start(hello.program, hello.arguments); });
        bench::printRatioGoal("start-up on a display (Xvfb, first paint seen from outside)", shown, 1.5,
            "Harvella", "maximised hello world, one label");
    }
    const bench::Comparison warm = bench::interleave(
        2, rounds, [&] { return harvella.start(); }, [&] { return hello.start(); });
    bench::printRatioFigures("start-up offscreen (first paint done, timed inside)", warm, "Harvella",
        "hello world of the same size");
    const bench::Comparison againstMinimal = bench::interleave(
        1, rounds, [&] { return harvella.start(); }, [&] { return minimal.start(); });
    bench::printRatioFigures(
        "start-up against a minimal hello world", againstMinimal, "Harvella", "minimal hello world");
    const bench::Comparison cold = bench::interleave(
        0, 7, [&] { return harvella.coldStart(); }, [&] { return hello.coldStart(); });
    bench::printRatioFigures("cold start-up (program and libraries evicted from the page cache)", cold,
        "Harvella", "hello world of the same size");

    const QStringList idle { QStringLiteral("--idle") };
    const bench::Comparison memory = bench::interleave(
        0, 5, [&] { return startOnce(harvella.program, idle).rssMb; },
        [&] { return startOnce(hello.program, idle).rssMb; });
    bench::printDifferenceGoal("idle memory, 3 s after the first paint", memory, 30, "Harvella",
        "hello world of the same size", "MB");
    return 0;
}
