#include "soap/SoapChannel.h"

#include "platform/Error.h"
#include "platform/Settings.h"
#include "soap/BlockingCallHook.h"
#include "soap/SoapError.h"
#include "soap/SoapExchange.h"

#include <QSemaphore>
#include <QThread>

namespace soap {
namespace {

using Kind = SoapError::Kind;

bool isConnectFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return true;
    default: return false;
    }
}

QString tlsReason(const ExchangeResult& result)
{
    QStringList reasons;
    for (const QSslError& error : result.sslErrors)
        reasons.append(error.errorString());
    return reasons.isEmpty() ? result.errorString : reasons.join(QStringLiteral("; "));
}

// Failures below HTTP: no status, a fixed text the callers can look for.
[[noreturn]] void raiseTransport(const ExchangeResult& result, qint64 responseBound)
{
    switch (result.stop) {
    case ExchangeResult::Stop::Inactivity:
    case ExchangeResult::Stop::Deadline:
        // Before the request went out, the time-out is one of connecting.
        if (!result.requestSent)
            throw SoapError(Kind::Connect, QLatin1String(transportText::connect));
        throw SoapError(Kind::Timeout, QLatin1String(transportText::timeout));
    case ExchangeResult::Stop::Cancelled:
        throw SoapError(Kind::Cancelled, QLatin1String(transportText::cancelled));
    case ExchangeResult::Stop::Bound:
        throw SoapError(
            Kind::Response, QStringLiteral("The response exceeds the limit of %1 bytes").arg(responseBound));
    case ExchangeResult::Stop::None: break;
    }
    if (isConnectFailure(result.error))
        throw SoapError(Kind::Connect, QLatin1String(transportText::connect));
    if (result.error == QNetworkReply::RemoteHostClosedError
        || result.error == QNetworkReply::ProxyConnectionClosedError)
        throw SoapError(Kind::Reset, QLatin1String(transportText::reset));
    if (result.error == QNetworkReply::SslHandshakeFailedError)
        throw SoapError(Kind::Tls, QLatin1String(transportText::tlsPrefix) + tlsReason(result));
    throw SoapError(Kind::Transport, result.errorString);
}

// Qt reports some refusals without a status line of its own (a CONNECT answered 407).
int statusOf(const ExchangeResult& result)
{
    if (result.httpStatus != 0)
        return result.httpStatus;
    if (result.error == QNetworkReply::ProxyAuthenticationRequiredError)
        return 407;
    if (result.error == QNetworkReply::AuthenticationRequiredError)
        return 401;
    return 0;
}

bool isBelowHttp(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
        && error != QNetworkReply::ProxyAuthenticationRequiredError;
}

QString statusMessage(const ExchangeResult& result, int status)
{
    if (!result.reasonPhrase.isEmpty())
        return result.reasonPhrase;
    if (result.error != QNetworkReply::NoError)
        return result.errorString;
    return QStringLiteral("HTTP status %1").arg(status);
}

} // namespace

SoapChannel::SoapChannel()
    : m_thread(std::make_unique<QThread>())
    , m_runner(new ExchangeRunner(&m_aborted))
{
    m_thread->setObjectName(QStringLiteral("SoapChannel"));
    m_runner->moveToThread(m_thread.get());
    m_thread->start();
}

SoapChannel::~SoapChannel()
{
    // The runner and its manager are deleted on their own thread, then the thread ends.
    QMetaObject::invokeMethod(
        m_runner, [runner = m_runner] { delete runner; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void SoapChannel::abort()
{
    m_aborted.store(true);
    // The runner checks the flag before it starts an exchange; this ends one already started.
    QMetaObject::invokeMethod(
        m_runner, [runner = m_runner] { runner->abortCurrent(); }, Qt::QueuedConnection);
}

SoapMessage SoapChannel::call(const SoapOperation& operation, const QList<SoapPart>& parts)
{
    const BlockingCallScope blocking;
    if (m_aborted.load())
        throw SoapError(Kind::Cancelled, QLatin1String(transportText::cancelled));
    using platform::Setting;
    using platform::Settings;
    ExchangeRequest request;
    request.url = m_url;
    request.soapAction = operation.soapAction();
    request.body = writeRequest(operation, parts);
    request.proxy = channelProxy(m_proxy, m_url);
    request.proxyAuthorization = proxyAuthorization(m_proxy);
    request.caCertificates = m_caCertificates;
    request.inactivityMs = Settings::integer(Setting::SoapTimeoutMs);
    request.deadlineMs = Settings::integer(Setting::SoapDeadlineMs);
    request.responseBound = Settings::int64(Setting::SoapResponseBound);

    ExchangeResult result;
    QSemaphore done;
    ExchangeRunner* runner = m_runner;
    QMetaObject::invokeMethod(
        runner, [runner, &request, &result, &done] { runner->start(request, &result, &done); },
        Qt::QueuedConnection);
    done.acquire();
    return interpret(result, request.responseBound);
}

SoapMessage SoapChannel::interpret(ExchangeResult& result, qint64 responseBound) const
{
    const int status = statusOf(result);
    if (result.stop != ExchangeResult::Stop::None || status == 0 || isBelowHttp(result.error))
        raiseTransport(result, responseBound);

    const bool success = status >= 200 && status < 300;
    try {
        if (m_afterReceive)
            m_afterReceive(result.body);
    } catch (const std::exception& e) {
        if (success)
            throw SoapError(Kind::Response, platform::messageOf(e), status);
        throw SoapError(Kind::Http, statusMessage(result, status), status); // the status says more
    }
    if (success)
        return readEnvelope(result.body, status);

    // A fault is a fault whatever the status; any other answer is an HTTP error with its status.
    try {
        readEnvelope(result.body, status);
    } catch (const SoapError& e) {
        if (e.kind() == Kind::Fault)
            throw;
    }
    throw SoapError(Kind::Http, statusMessage(result, status), status);
}

} // namespace soap
