#pragma once

#include "support/HttpServer.h"

namespace fakes {

// The server the updater downloads its installer from, on its own thread (see
// testsupport::HttpServer). Each path is published with one way of delivering its body.
//
//   DownloadServer server;
//   server.publish("/Harvella", installer);
//   server.start();
//   ... DownloadURL = server.url("/Harvella") ...
class DownloadServer : public testsupport::HttpServer {
public:
    enum class Delivery {
        WithLength, // Content-Length
        Chunked, // chunked, no length
        UntilClose, // no length, the body ends with the connection
    };

    void publish(const QString& path, const QByteArray& body, Delivery delivery = Delivery::WithLength);
    // Answers with `status` and a Location pointing at `target` (a path of this server).
    void redirect(const QString& path, const QString& target, int status = 302);
    // Answers with an error status (404, 500, ...).
    void fail(const QString& path, int status);
    // Sends the head and the first `bytes` of the body, then nothing more while the connection stays open.
    void stallAfter(const QString& path, const QByteArray& body, qsizetype bytes);
    // Accepts the request and never answers.
    void neverAnswer(const QString& path);
    // Declares the whole length but closes the connection after `bytes` of the body.
    void closeAfter(const QString& path, const QByteArray& body, qsizetype bytes);
    // Sends the body slowly, `bytes` at a time with `intervalMs` between the pieces.
    void trickle(const QString& path, const QByteArray& body, int bytes, int intervalMs);
    // Declares a length of `declared` bytes (may exceed 4 GiB) and sends `body`.
    void declareLength(const QString& path, qint64 declared, const QByteArray& body);

    // A body of `size` bytes with a recognisable pattern.
    static QByteArray largeBody(qsizetype size);
};

} // namespace fakes
