#pragma once

#include "soap/SoapExchange.h"

#include <atomic>

namespace components {

class Cancellation;

// An HTTP exchange of a worker that blocks its thread (the identity-card client, Novex's download):
// the worker's cancellation ends it at once from any thread, and one that came before the exchange
// began makes it end at once as cancelled (ExchangeResult::Stop::Cancelled). One exchange at a
// time, from one thread.
class CancellableExchange {
public:
    // Without a cancellation the exchange runs to its own end.
    explicit CancellableExchange(Cancellation* cancellation);
    CancellableExchange(const CancellableExchange&) = delete;
    CancellableExchange& operator=(const CancellableExchange&) = delete;

    soap::ExchangeResult run(const soap::ExchangeRequest& request);

private:
    Cancellation* m_cancellation;
    std::atomic<bool> m_aborted { false }; // set by the cancellation
    soap::HttpExchange m_http { &m_aborted };
};

} // namespace components
