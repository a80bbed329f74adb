#pragma once

// Shared by the start-up programs of bench_startup: each prints the moment its window's first paint
// is done (the steady clock, which every process of the machine shares, in nanoseconds:
// "painted <ns>") and quits. Told "--idle" it stays idle 3 s after that paint and prints its
// resident memory then ("rss <MB>"); told "--files" it prints the files it has mapped then
// ("file <path>"), the program and its libraries, which the benchmark evicts for a cold start; told
// "--stay" it stays on show until stopped, for a watcher outside the process to see the paint.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace bench {

// Resident memory of this process in megabytes, from the kernel's accounting.
inline double residentMb()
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

// The files this process has mapped, each once.
inline void printMappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    QSet<QByteArray> seen;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf(" /");
        if (path < 0)
            continue;
        const QByteArray file = line.mid(path + 1).trimmed();
        if (!seen.contains(file)) {
            seen.insert(file);
            std::printf("file %s\n", file.constData());
        }
    }
}

// Installed on the window: after its first paint event has been handled, prints the moment and,
// as the program was told, its mapped files or its idle memory; then quits.
class FirstPaint : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs once this paint (and its children's) is done.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), &FirstPaint::painted, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void painted()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("painted %lld\n",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("--files")))
            printMappedFiles();
        std::fflush(stdout);
        if (arguments.contains(QStringLiteral("--stay")))
            return;
        if (!arguments.contains(QStringLiteral("--idle"))) {
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(3000, QCoreApplication::instance(), [] {
            std::printf("rss %.1f\n", residentMb());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    bool m_seen = false;
};

} // namespace bench
