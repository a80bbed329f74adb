#pragma once

#include "soap/NetworkProxy.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <limits>
#include <memory>

typedef void CURL;
typedef void CURLM;

namespace soap {

// Takes the body of the final response piece by piece, in place of the result's body (a download
// streams it into a file). Its calls run inside HttpExchange::run(), on its thread. An exception
// from either ends the exchange at once and leaves run() after the transfer was cleaned up.
class ResponseReceiver {
public:
    virtual ~ResponseReceiver() = default;
    // Once, before the body's first piece (or at the end of a response without a body): the final
    // response's status and the length it declares (-1: none). Redirects that are followed never
    // reach the receiver.
    virtual void begin(int status, qint64 declaredLength) = 0;
    // The next piece of the body.
    virtual void take(QByteArrayView piece) = 0;
};

// One HTTP exchange: a POST of a SOAP channel or to the identity-card reader service, or the GET of
// Novex's download.
struct ExchangeRequest {
    enum class Method { Post, Get };

    QUrl url;
    Method method = Method::Post;
    QList<QByteArray> headers; // whole lines, "Name: value"; "User-Agent: …" replaces ours
    QByteArray body; // POST only
    NetworkProxy proxy; // none: a direct connection, whatever the environment's proxy variables say
    QByteArray proxyAuthorization; // precomputed header value, or empty
    QByteArray caPem; // trusted in addition to the system's authorities and the defaults, PEM
    int maxRedirects = 0; // redirects followed, from an https start only to https; 0: none
    int connectTimeoutMs = std::numeric_limits<int>::max(); // connecting, including TLS and a tunnel
    int inactivityMs = std::numeric_limits<int>::max(); // the largest: no limit
    int deadlineMs = std::numeric_limits<int>::max();
    qint64 responseBound = 0; // of the body, whether kept in the result or given to the receiver
    // A body the server sent in a content encoding of its own choosing (gzip, deflate…) arrives
    // decoded by the transport, the bound counting decoded bytes. The request still names no
    // encoding: a server compresses only of its own accord.
    bool decodeContent = false;
    ResponseReceiver* receiver = nullptr; // none: the body is kept in the result
    // A new connection, never one kept from an earlier exchange. libcurl sends a request again by
    // itself when a kept connection dies before any byte of the answer, even after the request
    // went out whole; on a new connection it never does, so a request that must not arrive twice
    // asks for one.
    bool freshConnection = false;
};

// What came back: the HTTP answer, or the network failure, and which of our limits stopped it.
struct ExchangeResult {
    enum class Stop { None, Inactivity, Deadline, Bound, Cancelled, OutOfMemory };
    enum class Failure { None, Connect, Reset, Tls, Decoding, Other };

    Failure failure = Failure::None;
    QString errorString;
    int systemError = 0; // the errno of the failed connection or transfer, when the system gave one
    int httpStatus = 0;
    int proxyStatus = 0; // the status a proxy gave a CONNECT, when it refused the tunnel
    QString reasonPhrase;
    QByteArray contentEncoding; // of the final response, as sent; empty when it names none
    QByteArray body; // empty when a receiver took it
    Stop stop = Stop::None;
    // The request line, its fields and the whole body were handed to the connection.
    bool requestSent = false;
};

// The HTTP side of a SOAP channel, of the identity-card client and of Novex's download. libcurl runs
// the transfer on the calling thread: its write callback takes the answer piece by piece, so a
// sender, however fast, is stopped at the bound, and the inactivity time-out, the deadline and an
// abort are checked between pieces. The connection is kept for the next exchange. One exchange at a
// time; wake() and the default authorities alone may be used from other threads.
//
// TLS is checked by the default rules (the peer's certificate and name), never relaxed: trusted are
// the system's authorities, the default ones below and the request's own.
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

    // Thread-safe. Certificate authorities (PEM) every exchange trusts in addition to the system's,
    // from its next start on; none unless set (tests set their own CA).
    static void setDefaultCaCertificates(const QByteArray& pem);
    static QByteArray defaultCaCertificates();

private:
    struct Applied;

    // The libcurl handles, made on the first exchange and kept for the next ones.
    void makeHandles();
    // Gives the handle the request's options that differ from those it was last given.
    void applyOptions(const ExchangeRequest& in);
    // The URL as libcurl takes it; a channel posts to one URL call after call, so the last one is kept.
    const QByteArray& encoded(const QUrl& url);

    const std::atomic<bool>* m_aborted;
    std::atomic<CURLM*> m_multi = nullptr; // read by wake() on any thread
    CURL* m_easy = nullptr;
    QUrl m_url;
    QByteArray m_encodedUrl; // of m_url
    std::unique_ptr<Applied> m_applied;
};

} // namespace soap
