// Start-up of Harvella to its first painted main window against a Qt hello-world window, as whole
// processes with the same platform and flags (startup_harvella and startup_hello, beside this
// program): the time from starting the process to the end of the window's first paint (the
// process then quits; its exit is not counted), and the resident memory at that moment.
#include "BenchCompare.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>

#include <vector>

namespace {

struct Run {
    double ms = 0;
    double rssMb = 0;
};

Run startOnce(const QString& program)
{
    QProcess child;
    // The platform's warnings of every run would drown the figures: run the program alone to see them.
    child.setStandardErrorFile(QProcess::nullDevice());
    const auto started = std::chrono::steady_clock::now().time_since_epoch();
    child.start(program, {});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("%s failed: run it alone to see why", qPrintable(program));
    // "painted <ns>\nrss <MB>\n"
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    if (lines.size() < 2 || !lines[0].startsWith("painted ") || !lines[1].startsWith("rss "))
        qFatal("%s printed no figures", qPrintable(program));
    Run run;
    run.ms = double(lines[0].mid(8).toLongLong()
                 - std::chrono::duration_cast<std::chrono::nanoseconds>(started).count())
        / 1e6;
    run.rssMb = lines[1].mid(4).toDouble();
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    constexpr int warmup = 2;
    std::vector<double> harvellaRss;
    std::vector<double> helloRss;
    const bench::Comparison startUp = bench::interleave(
        warmup, 20,
        [&] {
            const Run run = startOnce(folder + QStringLiteral("/startup_harvella"));
            harvellaRss.push_back(run.rssMb);
            return run.ms;
        },
        [&] {
            const Run run = startOnce(folder + QStringLiteral("/startup_hello"));
            helloRss.push_back(run.rssMb);
            return run.ms;
        });
    bench::printRatioGoal("start-up", startUp, 1.5, "Harvella", "hello world");
    // The warm-up runs' figures are left out, as their times are.
    const bench::Comparison memory { { harvellaRss.begin() + warmup, harvellaRss.end() },
        { helloRss.begin() + warmup, helloRss.end() } };
    bench::printDifferenceGoal("idle memory", memory, 30, "Harvella", "hello world", "MB");
    return 0;
}
