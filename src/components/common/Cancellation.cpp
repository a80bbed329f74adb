/*
 * Keeps a cancel flag and a table of abort steps behind one mutex. onCancel() hands out a
 * Registration whose end removes its step, and that removal waits while cancel() runs the steps.
 * The mutex is not recursive, so a step must not register or release on the same Cancellation.
 */
#include "components/common/Cancellation.h"

namespace components {

Cancellation::Registration::Registration(Cancellation* owner, quint64 id)
    : m_owner(owner)
    , m_id(id)
{
}

// The source loses its owner, so just one of the two objects erases the step.
Cancellation::Registration::Registration(Registration&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_id(other.m_id)
{
}

Cancellation::Registration& Cancellation::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

Cancellation::Registration::~Registration()
{
    release();
}

void Cancellation::Registration::release()
{
    if (!m_owner)
        return;
    QMutexLocker lock(&m_owner->m_mutex);
    m_owner->m_steps.erase(m_id);
    m_owner = nullptr;
}

void Cancellation::cancel()
{
    QMutexLocker lock(&m_mutex);
    // Only the first call gets false back here, so repeated calls do not run the steps again.
    if (m_cancelled.exchange(true))
        return;
    for (const auto& [id, abort] : m_steps)
        abort();
}

Cancellation::Registration Cancellation::onCancel(std::function<void()> abort)
{
    QMutexLocker lock(&m_mutex);
    if (m_cancelled) {
        abort();
        return {};
    }
    const quint64 id = m_nextId++;
    m_steps.emplace(id, std::move(abort));
    return { this, id };
}

} // namespace components
