#pragma once

#include "soap/ProxySettings.h"
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace soap {

class ExchangeRunner;
struct ExchangeResult;

// Steps run on every response body before it is parsed, whatever the HTTP status (the bid loader's
// channels inflate compressed responses here). An exception fails the call (SoapError, Response).
using AfterReceive = std::function<void(QByteArray& body)>;

// A SOAP endpoint reached over HTTP or HTTPS: the role of the SOAP client component. A service
// client (one per service interface) holds a channel and turns its operations into call().
//
// call() blocks the calling thread on a semaphore while the channel's own network thread, with its
// own network access manager, runs the exchange: no nested event loop on the caller's thread. Any
// one channel is used from one thread at a time (the thread that owns it).
//
// Every failure is a SoapError; the transport texts are the fixed ones of SoapError.h. The server's
// certificate is checked by the platform's rules; errors are never ignored. Redirects are not
// followed. The inactivity time-out and the total deadline come from the settings (SoapTimeoutMs,
// SoapDeadlineMs), the largest body accepted from SoapResponseBound.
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

    void setUrl(const QUrl& url) { m_url = url; }
    const QUrl& url() const { return m_url; }
    void setProxy(const TProxySettings& proxy) { m_proxy = proxy; }
    const TProxySettings& proxy() const { return m_proxy; }
    void setAfterReceive(AfterReceive step) { m_afterReceive = std::move(step); }
    // Trusted in addition to the system's certificate authorities (tests add their own CA).
    void addCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates += certificates; }

    // Sends the operation with its parts and returns the response's parts.
    SoapMessage call(const SoapOperation& operation, const QList<SoapPart>& parts);

    // Thread-safe. Ends the call in progress, and every later one, with SoapError kind Cancelled.
    void abort();
    // Thread-safe. Whether abort() was called since construction or the last resetAbort().
    bool isAborted() const { return m_aborted.load(); }
    // Lets calls run again after abort(); a call in progress that was aborted stays cancelled.
    void resetAbort() { m_aborted.store(false); }

private:
    SoapMessage interpret(ExchangeResult& result, qint64 responseBound) const;

    QUrl m_url;
    TProxySettings m_proxy;
    AfterReceive m_afterReceive;
    QList<QSslCertificate> m_caCertificates;
    std::unique_ptr<QThread> m_thread;
    ExchangeRunner* m_runner = nullptr; // lives on m_thread
    std::atomic<bool> m_aborted { false };
};

} // namespace soap
