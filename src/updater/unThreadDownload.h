#pragma once

#include "components/common/ComponentWorker.h"

#include <QString>

class QFile;

// What one download needs, copied into the worker before it starts.
struct DownloadRequest {
    QString url; // http or https
    QString targetFile; // this attempt's own file
    QString proxyHost; // empty: a direct connection, never the system proxy
    int proxyPort = 0; // 0: the usual 80
    QString proxyUser;
    QString proxyPass;
    int connectTimeoutMs = 10000; // connecting (TLS and a proxy's tunnel included) within this time
    int readTimeoutMs = 15000; // no data within this time once connected
    qint64 sizeBound = 0; // largest body accepted, bytes
};

// How far a download is: the transfer began (value: the expected size, -1 when unknown), or the
// bytes received so far after a block.
struct DownloadProgress {
    enum class Kind { Begin, Work };
    Kind kind = Kind::Begin;
    qint64 value = 0;
};

// One HTTP GET of the installer into a file, run as a worker on the program's HTTP exchange (the
// SOAP channels' proxy and TLS rules; redirects followed, one that starts on https staying on
// https; the updater's own proxy rule: no proxy host, a direct connection). Its result is
// whether the whole file arrived (false when the file could not even be created: nothing was
// transferred and nothing is reported); a failed transfer is its failure, with the reason as its
// text. A stop request (cancel(), from any thread) breaks the transfer off at once and delivers
// nothing. A download that did not complete removes its file, so a later attempt never finds a
// partial one.
class TThreadDownload : public components::TypedWorker<bool, DownloadProgress> {
public:
    explicit TThreadDownload(DownloadRequest request);

    const DownloadRequest& request() const { return m_request; }

protected:
    bool call() override;

private:
    enum class Outcome { Completed, Failed, Stopped };
    Outcome download(QFile& file, QString* reason);

    const DownloadRequest m_request;
};
