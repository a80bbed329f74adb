#include "updater/unThreadDownload.h"

#include <QDir>
#include <QEventLoop>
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

TThreadDownload::TThreadDownload(DownloadRequest request, QObject* parent)
    : QThread(parent)
    , m_request(std::move(request))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TThreadDownload::~TThreadDownload()
{
    // Only reached after finished(); a running worker is never destroyed.
    wait();
}

void TThreadDownload::requestStop()
{
    m_stop = true;
    QMutexLocker lock(&m_contextMutex);
    if (m_context)
        QMetaObject::invokeMethod(m_context, "abortTransfer", Qt::QueuedConnection);
}

void TThreadDownload::run()
{
    QString reason;
    Outcome outcome = Outcome::Failed;
    QFile file(m_request.targetFile);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())
        || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Nothing was transferred: no failure report, the end handler finds the download incomplete.
        qWarning("Novex: cannot create the download file %s: %s", qPrintable(m_request.targetFile),
            qPrintable(file.errorString()));
        emit downloadTerminated(false);
        return;
    }
    outcome = download(file, &reason);
    file.close();
    if (outcome != Outcome::Completed)
        file.remove();
    if (outcome == Outcome::Failed) {
        qWarning("Novex: download failed: %s", qPrintable(reason));
        emit downloadFailed(reason);
    }
    emit downloadTerminated(outcome == Outcome::Completed);
}

namespace {

// Lives on the worker's thread and lets another thread abort the running transfer.
class TransferContext : public QObject {
    Q_OBJECT
public:
    explicit TransferContext(std::function<void()> abort)
        : m_abort(std::move(abort))
    {
    }
    Q_INVOKABLE void abortTransfer() { m_abort(); }

private:
    std::function<void()> m_abort;
};

} // namespace

TThreadDownload::Outcome TThreadDownload::download(QFile& file, QString* reason)
{
    const QUrl url(m_request.url);
    if (!isHttpUrl(url)) {
        *reason
            = QStringLiteral("not an http or https address: ") + url.toDisplayString(QUrl::RemoveUserInfo);
        return Outcome::Failed;
    }

    QNetworkAccessManager manager;
    manager.setProxy(proxyFor(m_request));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Novex"));
    // The body is stored as sent, so received bytes and the declared length can be compared.
    request.setRawHeader("Accept-Encoding", "identity");

    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    QString failure;
    bool stopped = false;
    bool began = false;
    qint64 expected = -1;
    qint64 received = 0;

    QNetworkReply* reply = manager.get(request);
    // Breaks the transfer off once the current signal has been handled (Qt may be reporting an
    // error of its own for the same reply).
    const auto fail = [&](const QString& why) {
        if (!failure.isEmpty() || stopped)
            return;
        failure = why;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto stop = [&] {
        stopped = true;
        reply->abort();
    };
    TransferContext context(stop);
    {
        QMutexLocker lock(&m_contextMutex);
        m_context = &context;
    }
    if (m_stop)
        stop();

    // The transfer begins with the first headers of a final (non-redirect) response; its status
    // is checked before a byte is written.
    const auto begin = [&]() -> bool {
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
        emit workBegin(expected);
        return true;
    };

    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        silence.start(m_request.readTimeoutMs);
        begin();
    });
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (m_stop) {
            stop();
            return;
        }
        if (!failure.isEmpty() || !begin())
            return;
        silence.start(m_request.readTimeoutMs);
        const QByteArray block = reply->readAll();
        received += block.size();
        if (received > m_request.sizeBound) {
            fail(QStringLiteral("the download exceeds the bound of %1 bytes").arg(m_request.sizeBound));
            return;
        }
        if (file.write(block) != block.size()) {
            fail(QStringLiteral("cannot write the download: ") + file.errorString());
            return;
        }
        emit work(received);
    });
    connect(&silence, &QTimer::timeout, &loop, [&] {
        fail(began || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                ? QStringLiteral("no data within the read time-out")
                : QStringLiteral("no response within the connect time-out"));
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start(m_request.connectTimeoutMs);
    if (!reply->isFinished())
        loop.exec();

    {
        QMutexLocker lock(&m_contextMutex);
        m_context = nullptr;
    }
    if (!stopped && failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
        begin();
        if (failure.isEmpty() && !began)
            failure = QStringLiteral("the response is a redirect that was not followed");
        else if (failure.isEmpty() && expected >= 0 && received != expected)
            failure
                = QStringLiteral("the connection closed after %1 of %2 bytes").arg(received).arg(expected);
    }
    if (!stopped && failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (stopped || m_stop)
        return Outcome::Stopped;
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

#include "unThreadDownload.moc"
