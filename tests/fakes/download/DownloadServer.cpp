/*
 * Turns each way of delivering a download into an HttpReply and stores it under its path with
 * setReply, leaving the serving to the base class. Successful replies share one content type and
 * differ in how the body is framed, paced or cut short.
 */
#include "DownloadServer.h"

namespace fakes {
namespace {

using testsupport::HttpReply;

const QByteArray Binary = "application/octet-stream";
constexpr int StallMs = 3600 * 1000;

} // namespace

void DownloadServer::publish(const QString& path, const QByteArray& body, Delivery delivery)
{
    HttpReply reply = HttpReply::ok(body, Binary);
    if (delivery == Delivery::Chunked)
        reply.chunked(4096);
    else if (delivery == Delivery::UntilClose)
        reply.untilClose();
    setReply(path, reply);
}

void DownloadServer::redirect(const QString& path, const QString& target, int status)
{
    setReply(path, HttpReply::redirect(status, target.toUtf8()));
}

void DownloadServer::fail(const QString& path, int status)
{
    setReply(path, HttpReply::withStatus(status, "error page", "text/html"));
}

void DownloadServer::stallAfter(const QString& path, const QByteArray& body, qsizetype bytes)
{
    // A drip whose first piece is the wanted part of the body and whose second is due an hour
    // later.
    setReply(path, HttpReply::ok(body, Binary).drip(static_cast<int>(bytes), StallMs));
}

void DownloadServer::neverAnswer(const QString& path)
{
    setReply(path, HttpReply::neverAnswer());
}

void DownloadServer::closeAfter(const QString& path, const QByteArray& body, qsizetype bytes)
{
    setReply(path, HttpReply::ok(body, Binary).truncatedAfter(bytes));
}

void DownloadServer::trickle(const QString& path, const QByteArray& body, int bytes, int intervalMs)
{
    setReply(path, HttpReply::ok(body, Binary).drip(bytes, intervalMs));
}

void DownloadServer::declareLength(const QString& path, qint64 declared, const QByteArray& body)
{
    setReply(path, HttpReply::ok(body, Binary).header("Content-Length", QByteArray::number(declared)));
}

QByteArray DownloadServer::largeBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    // The product alone repeats every 256 bytes, so the block number is added to tell neighbouring
    // 4096-byte blocks apart: byte 0 is 0, byte 1 is 131, byte 4096 is 1. The whole pattern
    // repeats after 1 MiB.
    for (qsizetype i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    return body;
}

} // namespace fakes
