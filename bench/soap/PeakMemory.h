#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

// How far one piece of work raises the process's resident memory at its peak, in bytes, from the
// kernel's own accounting (Linux): the peak is reset before the work starts.
namespace peakmemory {

inline qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

template<typename Work> qint64 growthBytes(Work work)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 startKb = statusKb("VmRSS:");
    work();
    return (statusKb("VmHWM:") - startKb) * 1024;
}

} // namespace peakmemory
