#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class QNetworkReply;

// What one download needs, copied into the worker before it starts.
struct DownloadRequest {
    QString url; // http or https
    QString targetFile; // this attempt's own file
    QString proxyHost; // empty: a direct connection, never the system proxy
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPass;
    int connectTimeoutMs = 10000; // no response headers within this time
    int readTimeoutMs = 15000; // no data within this time once the transfer runs
    qint64 sizeBound = 0; // largest body accepted, bytes
};

// One HTTP GET of the installer into a file, on a thread of its own with its own network manager.
// It reports the begin of the transfer (expected size, -1 when unknown), progress after every block
// and a failure; at its end it reports whether the whole file arrived, then deletes itself. A stop
// request breaks the transfer off without a failure report. A download that did not complete
// removes its file, so a later attempt never finds a partial one.
class TThreadDownload : public QThread {
    Q_OBJECT
public:
    explicit TThreadDownload(DownloadRequest request, QObject* parent = nullptr);
    ~TThreadDownload() override;

    const DownloadRequest& request() const { return m_request; }

    // Asks the worker to stop; callable from any thread, the worker answers within one block or
    // at once when idle.
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }

signals:
    void workBegin(qint64 expectedSize); // the transfer begins (kind 0)
    void work(qint64 received); // bytes received so far (kind 1)
    void downloadFailed(const QString& reason); // the download failed (kind 2)
    void downloadTerminated(bool downloadOK); // the worker ends

protected:
    void run() override;

private:
    enum class Outcome { Completed, Failed, Stopped };
    Outcome download(class QFile& file, QString* reason);

    const DownloadRequest m_request;
    std::atomic<bool> m_stop { false };
    QMutex m_contextMutex;
    QObject* m_context = nullptr; // lives on the worker's thread while the transfer runs
};
