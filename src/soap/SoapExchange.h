#pragma once

#include "soap/NetworkProxy.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <limits>

typedef void CURL;
typedef void CURLM;

namespace soap {

// One HTTP POST: of a SOAP channel, or to the identity-card reader service.
struct ExchangeRequest {
    QUrl url;
    QList<QByteArray> headers; // whole lines, "Name: value"
    QByteArray body;
    NetworkProxy proxy; // none: a direct connection, whatever the environment's proxy variables say
    QByteArray proxyAuthorization; // precomputed header value, or empty
    QByteArray caPem; // trusted in addition to the system's authorities, PEM
    int inactivityMs = std::numeric_limits<int>::max(); // the largest: no limit
    int deadlineMs = std::numeric_limits<int>::max();
    qint64 responseBound = 0;
};

// What came back: the HTTP answer, or the network failure, and which of our limits stopped it.
struct ExchangeResult {
    enum class Stop { None, Inactivity, Deadline, Bound, Cancelled, OutOfMemory };
    enum class Failure { None, Connect, Reset, Tls, Other };

    Failure failure = Failure::None;
    QString errorString;
    int systemError = 0; // the errno of the failed connection or transfer, when the system gave one
    int httpStatus = 0;
    int proxyStatus = 0; // the status a proxy gave a CONNECT, when it refused the tunnel
    QString reasonPhrase;
    QByteArray body;
    Stop stop = Stop::None;
    bool requestSent = false;
};

// The HTTP side of a SOAP channel and of the identity-card client. libcurl runs the transfer on the
// calling thread: its write callback takes the answer piece by piece, so a sender, however fast, is
// stopped at the bound, and the inactivity time-out, the deadline and an abort are checked between
// pieces. The connection is kept for the next exchange. One exchange at a time; wake() alone may be
// called from another thread.
class HttpExchange {
public:
    // The exchange ends as cancelled whenever *aborted is true (checked before it starts too).
    explicit HttpExchange(const std::atomic<bool>* aborted);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    ExchangeResult run(const ExchangeRequest& request);
    // Thread-safe: makes a waiting exchange look at the abort flag at once.
    void wake();

private:
    // The libcurl handles, made on the first exchange and kept for the next ones.
    void makeHandles();

    const std::atomic<bool>* m_aborted;
    std::atomic<CURLM*> m_multi = nullptr; // read by wake() on any thread
    CURL* m_easy = nullptr;
};

} // namespace soap
