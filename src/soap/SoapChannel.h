#pragma once

#include "soap/ProxySettings.h"
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

namespace soap {

class HttpExchange;
struct ExchangeResult;

// Steps run on every response body before it is parsed, whatever the HTTP status (the bid loader's
// channels inflate compressed responses here). An exception fails the call (SoapError, Response).
using AfterReceive = std::function<void(QByteArray& body)>;

// A SOAP endpoint reached over HTTP or HTTPS: the role of the SOAP client component. A service
// client (one per service interface) holds a channel and turns its operations into call().
//
// call() runs the exchange on the calling thread and blocks it (libcurl drives the transfer): no
// event loop runs on the caller's thread meanwhile, nested or not. Any one channel is used from one
// thread at a time; abort() alone may come from any thread.
//
// Every failure is a SoapError; the transport texts are the fixed ones of SoapError.h. The server's
// certificate is checked by the platform's rules; errors are never ignored. Redirects are not
// followed. The inactivity time-out and the total deadline come from the settings (SoapTimeoutMs,
// SoapDeadlineMs; the deadline covers the after-receive step and the reading too), the largest body
// accepted from SoapResponseBound, the most elements read from SoapElementBound. Running out of
// memory is a SoapError (Response) too.
//
// abort() may be called from any thread: it ends the call in progress at once (whether it is
// connecting, sending, waiting or reading) with SoapError kind Cancelled, and makes every later call
// fail the same way at once, so a cancel that races with the start of a call is never lost. An
// aborted channel stays aborted until resetAbort(). A call made on the main thread runs inside a
// BlockingCallScope (see BlockingCallHook.h), so the GUI can show that the program waits.
class SoapChannel {
public:
    SoapChannel();
    ~SoapChannel();
    SoapChannel(const SoapChannel&) = delete;
    SoapChannel& operator=(const SoapChannel&) = delete;

    void setUrl(const QUrl& url);
    const QUrl& url() const { return m_url; }
    void setProxy(const TProxySettings& proxy);
    const TProxySettings& proxy() const { return m_proxy; }
    void setAfterReceive(AfterReceive step) { m_afterReceive = std::move(step); }
    // Certificate authorities (PEM) trusted in addition to the system's and the defaults of every
    // exchange (HttpExchange::setDefaultCaCertificates).
    void addCaCertificates(const QByteArray& pem);

    // Sends the operation with its parts and returns the response's parts. An operation that
    // changes the server's data goes on a connection of its own, so the transport never sends it
    // twice (it repeats a request by itself only on a kept connection that died before answering);
    // when it went out whole and no answer came, the SoapError says that the outcome is unknown.
    SoapMessage call(const SoapOperation& operation, const QList<SoapPart>& parts);

    // Thread-safe. Ends the call in progress, and every later one, with SoapError kind Cancelled.
    void abort();
    // Thread-safe. Whether abort() was called since construction or the last resetAbort().
    bool isAborted() const { return m_aborted.load(); }
    // Lets calls run again after abort(); a call in progress that was aborted stays cancelled.
    void resetAbort() { m_aborted.store(false); }

private:
    SoapMessage interpret(ExchangeResult& result, qint64 responseBound, const ReadLimits& limits) const;

    QUrl m_url;
    TProxySettings m_proxy;
    // The proxy decision (which may ask the system's configuration), made once for the URL and the
    // proxy settings and again only when either changes.
    bool m_proxyDecided = false;
    NetworkProxy m_decidedProxy;
    QByteArray m_proxyAuthorization;
    AfterReceive m_afterReceive;
    void decideProxy();

    QByteArray m_caPem;
    std::atomic<bool> m_aborted { false };
    std::unique_ptr<HttpExchange> m_http;
};

} // namespace soap
