#pragma once

#include <QNetworkAccessManager>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkReply;
class QThread;

namespace components {

class Cancellation;

// HTTP exchanges of a worker that blocks its own thread (Novex's downloads): each exchange runs
// on a network thread of this object's own (with its event loop and its own network access manager)
// while the calling thread waits on a semaphore, so no event loop runs on the caller's thread. A
// cancellation reaches the exchange from any thread and aborts it at once. One exchange at a time;
// use it from one thread.
class NetworkExchange {
public:
    NetworkExchange();
    ~NetworkExchange();
    NetworkExchange(const NetworkExchange&) = delete;
    NetworkExchange& operator=(const NetworkExchange&) = delete;

    // Runs on the network thread: makes the request with the manager and connects the reply's
    // handlers, which run on the network thread too (the caller's thread waits meanwhile, so they may
    // use what it owns). Return nullptr to make no request.
    using Start = std::function<QNetworkReply*(QNetworkAccessManager& manager)>;

    // Starts the exchange and waits until its reply has finished (handlers connected to finished()
    // have run). Returns false when it was cancelled, before or during the exchange; the reply was
    // then aborted.
    bool run(const Start& start, Cancellation* cancellation = nullptr);

private:
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr; // lives on m_thread, owns the manager
    QNetworkAccessManager* m_manager = nullptr; // network thread only, made on first use
    QNetworkReply* m_current = nullptr; // network thread only
    quint64 m_currentRun = 0; // the run m_current belongs to; network thread only
    quint64 m_run = 0; // the calling thread's latest run
    std::atomic_bool m_abort { false };
};

} // namespace components
