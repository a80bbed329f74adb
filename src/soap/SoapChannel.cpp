/*
 * Carries a SOAP call over HTTP and turns its failures into SoapErrors. call() writes the request,
 * settles the proxy, runs the exchange and hands the result to interpret(), which rules out stops,
 * proxy refusals and transport failures before it touches the body, then runs the after-receive
 * step and parses the envelope. One deadline spans these steps. The abort flag is shared with the
 * exchange and the envelope reader, so abort() from another thread reaches both.
 */
#include "soap/SoapChannel.h"

#include "platform/Error.h"
#include "platform/Settings.h"
#include "soap/BlockingCallHook.h"
#include "soap/SoapError.h"
#include "soap/SoapExchange.h"

namespace soap {
namespace {

using Kind = SoapError::Kind;

// Failures below HTTP: no status, a fixed text the callers can look for.
SoapError transportError(const ExchangeResult& result, qint64 responseBound)
{
    using Stop = ExchangeResult::Stop;
    using Failure = ExchangeResult::Failure;
    // A stop is looked at before the failure code, so a cancelled or timed-out exchange is
    // reported as such whatever failure was recorded beside it.
    switch (result.stop) {
    case Stop::Inactivity:
    case Stop::Deadline:
        // Before the request went out, the time-out is one of connecting.
        if (!result.requestSent)
            return SoapError(Kind::Connect, QLatin1String(transportText::connect));
        return SoapError(Kind::Timeout, QLatin1String(transportText::timeout));
    case Stop::Cancelled: return SoapError(Kind::Cancelled, QLatin1String(transportText::cancelled));
    case Stop::Bound:
        return SoapError(
            Kind::Response, QStringLiteral("The response exceeds the limit of %1 bytes").arg(responseBound));
    case Stop::OutOfMemory: return SoapError(Kind::Response, QLatin1String(transportText::outOfMemory));
    case Stop::None: break;
    }
    switch (result.failure) {
    case Failure::Connect: return SoapError(Kind::Connect, QLatin1String(transportText::connect));
    case Failure::Reset: return SoapError(Kind::Reset, QLatin1String(transportText::reset));
    case Failure::Tls:
        return SoapError(Kind::Tls, QLatin1String(transportText::tlsPrefix) + result.errorString);
    case Failure::Decoding:
    case Failure::Other:
    case Failure::None: break;
    }
    // Also reached when nothing failed but no status came; the exchange's own text is then all
    // there is to report.
    return SoapError(Kind::Transport, result.errorString);
}

[[noreturn]] void raiseTransport(const ExchangeResult& result, qint64 responseBound)
{
    SoapError error = transportError(result, responseBound);
    // Sent whole and never answered: the server may have done what was asked. (An answer that came
    // but could not be taken is a failure of its own.)
    const Kind kind = error.kind();
    // Connect, Tls and Response errors stay unmarked. A deadline that passes before the request is
    // out has already become Connect, so only one that passes afterwards counts as unknown.
    if (result.requestSent
        && (kind == Kind::Reset || kind == Kind::Timeout || kind == Kind::Transport
            || kind == Kind::Cancelled))
        error.setOutcomeUnknown();
    throw error;
}

QString statusMessage(const ExchangeResult& result, int status)
{
    // HTTP/2 sends no reason phrase, so a 503 without any error text ends as "HTTP status 503".
    if (!result.reasonPhrase.isEmpty())
        return result.reasonPhrase;
    if (!result.errorString.isEmpty())
        return result.errorString;
    return QStringLiteral("HTTP status %1").arg(status);
}

} // namespace

// The exchange keeps the address of m_aborted, which is declared before m_http and so outlives it;
// keep that order of members.
SoapChannel::SoapChannel()
    : m_http(std::make_unique<HttpExchange>(&m_aborted))
{
}

// Defined here because the header only forward-declares HttpExchange, and unique_ptr needs the
// complete type to delete it.
SoapChannel::~SoapChannel() = default;

void SoapChannel::setUrl(const QUrl& url)
{
    m_url = url;
    m_proxyDecided = false;
}

void SoapChannel::setProxy(const TProxySettings& proxy)
{
    m_proxy = proxy;
    m_proxyDecided = false;
}

void SoapChannel::decideProxy()
{
    if (m_proxyDecided)
        return;
    m_decidedProxy = channelProxy(m_proxy, m_url);
    m_proxyAuthorization = proxyAuthorization(m_proxy);
    // Set last: if the proxy query throws, the next call decides again instead of using a
    // half-made decision.
    m_proxyDecided = true;
}

void SoapChannel::addCaCertificates(const QByteArray& pem)
{
    m_caPem += pem;
}

void SoapChannel::abort()
{
    // The flag must be set before the wake, or a woken exchange could find it still clear and go
    // back to waiting.
    m_aborted.store(true);
    // The exchange checks the flag before it starts; this wakes one that waits on the network.
    m_http->wake();
}

SoapMessage SoapChannel::call(const SoapOperation& operation, const QList<SoapPart>& parts)
{
    const BlockingCallScope blocking;
    if (m_aborted.load())
        throw SoapError(Kind::Cancelled, QLatin1String(transportText::cancelled));
    using platform::Setting;
    using platform::Settings;
    // One deadline for the whole call: the exchange, the after-receive step and the reading.
    const QDeadlineTimer deadline(Settings::integer(Setting::SoapDeadlineMs));
    try {
        ExchangeRequest request;
        request.url = m_url;
        request.headers
            = { "Content-Type: text/xml; charset=utf-8", "SOAPAction: \"" + operation.soapAction() + '"' };
        request.body = writeRequest(operation, parts);
        decideProxy();
        request.proxy = m_decidedProxy;
        request.proxyAuthorization = m_proxyAuthorization;
        request.caPem = m_caPem;
        request.inactivityMs = Settings::integer(Setting::SoapTimeoutMs);
        // What writing the request and deciding the proxy took is already gone: of 60000 ms, 300
        // spent there leave 59700 for the exchange.
        request.deadlineMs = int(deadline.remainingTime());
        request.responseBound = Settings::int64(Setting::SoapResponseBound);
        request.decodeContent = true;
        request.freshConnection = operation.effect == CallEffect::Changes;

        ExchangeResult result = m_http->run(request);
        ReadLimits limits;
        limits.maxElements = Settings::int64(Setting::SoapElementBound);
        limits.deadline = deadline;
        limits.cancelled = &m_aborted;
        return interpret(result, request.responseBound, limits);
    } catch (const std::bad_alloc&) {
        throw SoapError(Kind::Response, QLatin1String(transportText::outOfMemory));
    }
}

SoapMessage SoapChannel::interpret(
    ExchangeResult& result, qint64 responseBound, const ReadLimits& limits) const
{
    if (result.stop != ExchangeResult::Stop::None)
        raiseTransport(result, responseBound);
    // A proxy that refuses the tunnel answers the CONNECT itself (407 without credentials).
    if (result.proxyStatus != 0)
        throw SoapError(Kind::Http, statusMessage(result, result.proxyStatus), result.proxyStatus);
    const int status = result.httpStatus;
    // Taken before the general failure check, because here a status may be known and goes into the
    // error.
    if (result.failure == ExchangeResult::Failure::Decoding)
        throw SoapError(Kind::Response,
            QStringLiteral("The response's content encoding \"%1\" could not be decoded: %2")
                .arg(QString::fromLatin1(result.contentEncoding), result.errorString),
            status);
    // A status alone is not enough: an exchange that failed after its headers came is still a
    // transport failure, and its body is not parsed.
    if (status == 0 || result.failure != ExchangeResult::Failure::None)
        raiseTransport(result, responseBound);

    const bool success = status >= 200 && status < 300;
    try {
        if (m_afterReceive)
            m_afterReceive(result.body);
    } catch (const std::bad_alloc&) {
        throw SoapError(Kind::Response, QLatin1String(transportText::outOfMemory), status);
    } catch (const std::exception& e) {
        if (success)
            throw SoapError(Kind::Response, platform::messageOf(e), status);
        throw SoapError(Kind::Http, statusMessage(result, status), status); // the status says more
    }
    // The after-receive step is not interrupted, so its time is checked here; the reader looks at
    // the deadline only once per 4096 elements and would miss it on a short answer. Thrown
    // directly, not through raiseTransport(), since an answer did arrive and the outcome is not
    // marked unknown.
    if (limits.deadline.hasExpired())
        throw SoapError(Kind::Timeout, QLatin1String(transportText::timeout));
    if (success)
        return readEnvelope(result.body, status, limits);

    // A fault is a fault whatever the status; any other answer is an HTTP error with its status.
    try {
        // Called only for the Fault it may throw; the message is dropped, so a 500 with an
        // ordinary envelope still ends as an HTTP error.
        readEnvelope(result.body, status, limits);
    } catch (const SoapError& e) {
        if (e.kind() == Kind::Fault)
            throw;
    }
    throw SoapError(Kind::Http, statusMessage(result, status), status);
}

} // namespace soap
