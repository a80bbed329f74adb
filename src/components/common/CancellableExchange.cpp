/*
 * Runs one blocking HTTP exchange that a registered abort step can end by raising a flag and
 * waking the exchange; the registration lasts until run() returns.
 */
#include "components/common/CancellableExchange.h"

#include "components/common/Cancellation.h"

#include <optional>

namespace components {

CancellableExchange::CancellableExchange(Cancellation* cancellation)
    : m_cancellation(cancellation)
{
}

soap::ExchangeResult CancellableExchange::run(const soap::ExchangeRequest& request)
{
    // Reset before registering: a cancellation made earlier runs the step inside onCancel(), and a
    // later reset would wipe out the flag it set.
    m_aborted.store(false);
    std::optional<Cancellation::Registration> registration;
    if (m_cancellation) {
        // Runs at once when the worker was stopped already.
        registration = m_cancellation->onCancel([this] {
            m_aborted.store(true);
            m_http.wake();
        });
    }
    return m_http.run(request);
}

} // namespace components
