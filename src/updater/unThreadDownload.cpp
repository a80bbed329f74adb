/*
 * Fetches the installer on a worker and turns every way the transfer can end into one of three
 * outcomes. call() owns the file: it creates it, lets download() fill it, and deletes it unless
 * the outcome is Completed. download() builds the request and runs the exchange, which feeds the
 * response piece by piece to a FileReceiver that writes and reports progress. Refusals by the
 * receiver travel as exceptions and end up in the same reason text as failures of the exchange.
 */
#include "updater/unThreadDownload.h"

#include "components/common/CancellableExchange.h"
#include "components/common/WorkerFailure.h"
#include "platform/Error.h"
#include "soap/ProxySettings.h"
#include "soap/SoapExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <functional>
#include <optional>

namespace {

using soap::ExchangeResult;

// A longer chain of redirects is taken for a loop.
constexpr int MaxRedirects = 50;

bool isHttpUrl(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The updater's own rule: no proxy host means a direct connection, never the system's proxy.
soap::NetworkProxy proxyFor(const DownloadRequest& request)
{
    if (request.proxyHost.isEmpty())
        return {};
    return { soap::NetworkProxy::Type::Http, request.proxyHost, static_cast<quint16>(request.proxyPort) };
}

// Without a proxy host the user name and password are left unused, even when they are set.
QByteArray proxyAuthorizationFor(const DownloadRequest& request)
{
    if (request.proxyHost.isEmpty())
        return {};
    return soap::proxyAuthorization({ {}, request.proxyUser, request.proxyPass });
}

// Writes the final response's body into the file as it arrives and reports the progress; refuses
// a response that is not a success before a byte is written.
class FileReceiver : public soap::ResponseReceiver {
public:
    using Report = std::function<void(const DownloadProgress&)>;

    FileReceiver(QFile& file, Report report)
        : m_file(file)
        , m_report(std::move(report))
    {
    }

    // Throwing here ends the transfer while the file is still empty; a 404, for example, fails as
    // "HTTP status 404" and its error page is never saved as the installer. A declared length of
    // -1 is passed on as it is, and the window then keeps its moving bar.
    void begin(int status, qint64 declaredLength) override
    {
        if (status >= 300 && status < 400)
            throw platform::Error(QStringLiteral("the response is a redirect that was not followed"));
        if (status < 200 || status >= 300)
            throw platform::Error(QStringLiteral("HTTP status %1").arg(status));
        m_report({ DownloadProgress::Kind::Begin, declaredLength });
    }

    // A short write, as on a full disk, is a failure at once. The report carries the total and not
    // the piece: after blocks of 4096 and 1000 bytes it says 5096.
    void take(QByteArrayView piece) override
    {
        if (m_file.write(piece.data(), piece.size()) != piece.size())
            throw platform::Error(QStringLiteral("cannot write the download: ") + m_file.errorString());
        m_received += piece.size();
        m_report({ DownloadProgress::Kind::Work, m_received });
    }

private:
    QFile& m_file;
    const Report m_report;
    qint64 m_received = 0;
};

// Why a transfer that was not cancelled failed; none when it succeeded.
std::optional<QString> failureOf(const ExchangeResult& result, qint64 sizeBound)
{
    using Stop = ExchangeResult::Stop;
    // The order decides which text is given: a limit that stopped the transfer first, then the
    // proxy's answer, and last the general error, which says least about the cause.
    switch (result.stop) {
    case Stop::Inactivity:
    case Stop::Deadline: return QStringLiteral("no data within the read time-out");
    case Stop::Bound: return QStringLiteral("the download exceeds the bound of %1 bytes").arg(sizeBound);
    case Stop::OutOfMemory: return QStringLiteral("out of memory");
    case Stop::Cancelled:
    case Stop::None: break;
    }
    // A proxy that refuses the tunnel to an https address answers the CONNECT itself.
    if (result.proxyStatus != 0)
        return QStringLiteral("the proxy refused the connection: HTTP status %1").arg(result.proxyStatus);
    if (result.failure != ExchangeResult::Failure::None)
        return result.errorString;
    return std::nullopt;
}

} // namespace

TThreadDownload::TThreadDownload(DownloadRequest request)
    : m_request(std::move(request))
{
}

// The result tells the window what to do next: true installs, false ends the attempt, WorkerError
// reports a failure, and WorkerAbort ends the worker without a report.
bool TThreadDownload::call()
{
    QFile file(m_request.targetFile);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())
        || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Nothing was transferred: no failure report, the window finds the download incomplete.
        qWarning("Novex: cannot create the download file %s: %s", qPrintable(m_request.targetFile),
            qPrintable(file.errorString()));
        return false;
    }
    QString reason;
    // Starts as Failed, so an exception that leaves download() early needs to supply only the
    // reason.
    Outcome outcome = Outcome::Failed;
    try {
        outcome = download(file, &reason);
    } catch (const std::exception& e) {
        // The receiver's refusal, or the HTTP library that could not be had.
        reason = platform::messageOf(e);
    }
    // Overrides even a completed download: a stop that arrives with the last bytes still discards
    // the file, and an error that came with the stop is not reported as a failure.
    if (stopRequested())
        outcome = Outcome::Stopped;
    // Closed on success too, so that the installer stage can open the finished file.
    file.close();
    if (outcome != Outcome::Completed)
        file.remove();
    if (outcome == Outcome::Stopped)
        throw components::WorkerAbort();
    if (outcome == Outcome::Failed) {
        qWarning("Novex: download failed: %s", qPrintable(reason));
        throw components::WorkerError({ reason, 0 });
    }
    return true;
}

TThreadDownload::Outcome TThreadDownload::download(QFile& file, QString* reason)
{
    const QUrl url(m_request.url);
    if (!isHttpUrl(url)) {
        *reason
            = QStringLiteral("not an http or https address: ") + url.toDisplayString(QUrl::RemoveUserInfo);
        return Outcome::Failed;
    }

    soap::ExchangeRequest request;
    request.url = url;
    request.method = soap::ExchangeRequest::Method::Get;
    request.headers = { "User-Agent: Novex" };
    request.proxy = proxyFor(m_request);
    request.proxyAuthorization = proxyAuthorizationFor(m_request);
    request.maxRedirects = MaxRedirects;
    request.connectTimeoutMs = m_request.connectTimeoutMs;
    request.inactivityMs = m_request.readTimeoutMs;
    request.responseBound = m_request.sizeBound;
    FileReceiver receiver(file, [this](const DownloadProgress& value) { progress(value); });
    // The exchange gets a plain pointer; the receiver and the file it refers to have to live until
    // run() returns.
    request.receiver = &receiver;

    // Shares the worker's cancellation, so a stop request breaks off a transfer that is already
    // waiting for data.
    components::CancellableExchange exchange(&cancellation());
    const ExchangeResult result = exchange.run(request);
    // Tested before failureOf(), which has no text of its own for a cancelled transfer.
    if (result.stop == ExchangeResult::Stop::Cancelled)
        return Outcome::Stopped;
    if (const std::optional<QString> failure = failureOf(result, m_request.sizeBound)) {
        *reason = *failure;
        return Outcome::Failed;
    }
    // QFile buffers its writes, so the last bytes can fail as late as this. Without the check a
    // truncated installer would count as complete.
    if (!file.flush()) {
        *reason = QStringLiteral("cannot write the download: ") + file.errorString();
        return Outcome::Failed;
    }
    return Outcome::Completed;
}
