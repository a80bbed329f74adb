#pragma once

// Shared by the two start-up programs of bench_startup: each quits once its window's first paint is
// done, printing the moment (the steady clock, which every process of the machine shares, in
// nanoseconds: "painted <ns>") and its resident memory then ("rss <MB>").

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>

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

// Installed on the window: after its first paint event has been handled, prints the memory and quits.
class FirstPaint : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs once this paint (and its children's) is done.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    const auto now = std::chrono::steady_clock::now().time_since_epoch();
                    std::printf("painted %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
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

} // namespace bench
