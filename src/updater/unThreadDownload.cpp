#include "updater/unThreadDownload.h"

#include "components/common/WorkerFailure.h"
#include "updater/NetworkExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

bool isHttpUrl(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Qt answers a proxy's Basic challenge with the Latin-1 bytes of the credentials, which would turn
// every other character into "?". Handing it the UTF-8 bytes as Latin-1 characters makes it send
// the credentials UTF-8 encoded.
QString asUtf8Bytes(const QString& text)
{
    return QString::fromLatin1(text.toUtf8());
}

// The length the final response declares, -1 when none. After a followed redirect Qt may keep the
// redirect's own fields and join the two lengths into one ("0, 1063"); the last is the final one.
qint64 declaredLength(const QNetworkReply& reply)
{
    const QByteArray field = reply.rawHeader("Content-Length");
    if (field.isEmpty())
        return -1;
    bool ok = false;
    const qint64 length = field.split(',').last().trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

QNetworkProxy proxyFor(const DownloadRequest& request)
{
    if (request.proxyHost.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, request.proxyHost, static_cast<quint16>(request.proxyPort),
        asUtf8Bytes(request.proxyUser), asUtf8Bytes(request.proxyPass));
}

} // namespace

TThreadDownload::TThreadDownload(DownloadRequest request)
    : m_request(std::move(request))
{
}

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
    const Outcome outcome = download(file, &reason);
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

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Novex"));
    // The body is stored as sent, so received bytes and the declared length can be compared.
    request.setRawHeader("Accept-Encoding", "identity");

    // Filled on the network thread while this thread waits.
    QString failure;
    bool stopped = false;
    bool began = false;
    qint64 expected = -1;
    qint64 received = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;

    components::NetworkExchange network;
    const bool finished = network.run(
        [&](QNetworkAccessManager& manager) -> QNetworkReply* {
            manager.setProxy(proxyFor(m_request));
            QNetworkReply* reply = manager.get(request);
            auto* silence = new QTimer(reply);
            silence->setSingleShot(true);
            // Breaks the transfer off once the current signal has been handled (Qt may be reporting
            // an error of its own for the same reply).
            const auto fail = [&failure, &stopped, reply](const QString& why) {
                if (!failure.isEmpty() || stopped)
                    return;
                failure = why;
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            };
            // The transfer begins with the first headers of a final (non-redirect) response; its
            // status is checked before a byte is written.
            const auto begin = [&, reply, fail]() -> bool {
                if (began)
                    return true;
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status >= 300 && status < 400)
                    return false;
                if (status < 200 || status >= 300) {
                    fail(QStringLiteral("HTTP status %1").arg(status));
                    return false;
                }
                began = true;
                expected = declaredLength(*reply);
                if (expected > m_request.sizeBound) {
                    fail(QStringLiteral("the download of %1 bytes exceeds the bound").arg(expected));
                    return false;
                }
                progress(DownloadProgress { DownloadProgress::Kind::Begin, expected });
                return true;
            };
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, silence, begin] {
                silence->start(m_request.readTimeoutMs);
                begin();
            });
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply, silence, fail, begin] {
                if (stopRequested()) {
                    stopped = true;
                    reply->abort();
                    return;
                }
                if (!failure.isEmpty() || !begin())
                    return;
                silence->start(m_request.readTimeoutMs);
                const QByteArray block = reply->readAll();
                received += block.size();
                if (received > m_request.sizeBound) {
                    fail(QStringLiteral("the download exceeds the bound of %1 bytes")
                             .arg(m_request.sizeBound));
                    return;
                }
                if (file.write(block) != block.size()) {
                    fail(QStringLiteral("cannot write the download: ") + file.errorString());
                    return;
                }
                progress(DownloadProgress { DownloadProgress::Kind::Work, received });
            });
            QObject::connect(silence, &QTimer::timeout, reply, [&began, reply, fail] {
                fail(began || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                        ? QStringLiteral("no data within the read time-out")
                        : QStringLiteral("no response within the connect time-out"));
            });
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, begin] {
                error = reply->error();
                errorString = reply->errorString();
                if (!stopped && failure.isEmpty() && error == QNetworkReply::NoError)
                    begin();
            });
            silence->start(m_request.connectTimeoutMs);
            return reply;
        },
        &cancellation());

    if (!finished || stopped || stopRequested())
        return Outcome::Stopped;
    if (failure.isEmpty() && error == QNetworkReply::NoError) {
        if (!began)
            failure = QStringLiteral("the response is a redirect that was not followed");
        else if (expected >= 0 && received != expected)
            failure
                = QStringLiteral("the connection closed after %1 of %2 bytes").arg(received).arg(expected);
    }
    if (failure.isEmpty() && error != QNetworkReply::NoError)
        failure = errorString;
    if (!failure.isEmpty()) {
        *reason = failure;
        return Outcome::Failed;
    }
    if (!file.flush()) {
        *reason = QStringLiteral("cannot write the download: ") + file.errorString();
        return Outcome::Failed;
    }
    return Outcome::Completed;
}
