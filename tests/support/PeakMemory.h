#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define HV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HV_ADDRESS_SANITIZER 1
#endif
#endif

namespace testsupport {

#ifdef HV_ADDRESS_SANITIZER
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif

// How far a piece of work raises the process's resident memory at its peak, in bytes, from the
// kernel's own accounting (Linux). Making one starts a measurement: the peak is reset to what is
// resident now.
class PeakMemory {
public:
    // AddressSanitizer's allocator pads every block with redzones and keeps freed blocks in
    // quarantine: the growth then measures the sanitizer, not the work.
    static constexpr bool measuresTheWork = !addressSanitizer;

    PeakMemory()
    {
        malloc_trim(0); // memory freed earlier and still resident would hide the growth
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_startKb = statusKb("VmRSS:");
    }

    qint64 growthBytes() const { return (statusKb("VmHWM:") - m_startKb) * 1024; }

    // The growth of running work once.
    template<typename Work> static qint64 of(Work work)
    {
        const PeakMemory memory;
        work();
        return memory.growthBytes();
    }

    static qint64 statusKb(const char* field)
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

private:
    qint64 m_startKb = 0;
};

} // namespace testsupport
