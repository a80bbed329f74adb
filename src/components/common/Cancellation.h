#pragma once

#include <QMutex>

#include <atomic>
#include <functional>
#include <map>

namespace components {

// The stop request of one piece of work that blocks a worker's thread, usable from any thread.
// cancel() sets the flag and runs every abort step registered at that moment; a step registered
// after cancel() runs at once. A step only asks the blocking operation to end (aborts a channel,
// posts an abort): it runs under the lock that unregistering takes too, so what it refers to cannot
// go away while it runs.
class Cancellation {
public:
    // Keeps an abort step registered while it lives.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        friend class Cancellation;
        Registration(Cancellation* owner, quint64 id);
        void release();
        Cancellation* m_owner = nullptr;
        quint64 m_id = 0;
    };

    Cancellation() = default;
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    [[nodiscard]] Registration onCancel(std::function<void()> abort);

private:
    QMutex m_mutex;
    std::atomic_bool m_cancelled { false };
    std::map<quint64, std::function<void()>> m_steps;
    quint64 m_nextId = 1;
};

} // namespace components
