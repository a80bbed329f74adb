#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <functional>

namespace testsupport {

// A log that one thread (a loopback server) appends to and another (the test) reads and waits on.
// Waiting keeps the waiting thread's own events flowing, so it serves a client that runs
// asynchronously on the test thread as well as a blocking one; it never sleeps a fixed time.
template<typename Entry> class WaitableLog {
public:
    // Appends an entry and returns its index.
    int append(const Entry& entry)
    {
        QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
        m_changed.wakeAll();
        return static_cast<int>(m_entries.size()) - 1;
    }

    // Changes an entry in place (for entries that grow, such as the bytes of an open connection).
    void update(int index, const std::function<void(Entry&)>& change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_entries[index]);
        m_changed.wakeAll();
    }

    QList<Entry> entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }

    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return static_cast<int>(m_entries.size());
    }

    // A copy of entry `index`; the index must exist.
    Entry at(int index) const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries.at(index);
    }

    Entry last() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries.last();
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

    // Waits until `condition` holds for the entries, at most `timeoutMs`; true when it held.
    bool waitFor(const std::function<bool(const QList<Entry>&)>& condition, int timeoutMs = 5000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                if (condition(m_entries))
                    return true;
                if (deadline.hasExpired())
                    return false;
                // Short slices so that events of the waiting thread are not starved.
                m_changed.wait(&m_mutex, QDeadlineTimer(qMin<qint64>(10, deadline.remainingTime())));
                if (condition(m_entries))
                    return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // Waits until at least `n` entries were logged.
    bool waitForCount(int n, int timeoutMs = 5000) const
    {
        return waitFor([n](const QList<Entry>& entries) { return entries.size() >= n; }, timeoutMs);
    }

private:
    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    QList<Entry> m_entries;
};

} // namespace testsupport
