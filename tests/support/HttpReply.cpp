/*
 * Builds descriptions of replies and turns them into the bytes of a head and a body. The factories
 * start a reply, and the chained setters change it in place and return it; nothing is sent here.
 * head() derives the framing fields from the same members that encodedBody() uses, so the two
 * agree on whether the body is chunked.
 */
#include "HttpReply.h"

namespace testsupport {

HttpReply HttpReply::ok(const QByteArray& body, const QByteArray& contentType)
{
    return withStatus(200, body, contentType);
}

HttpReply HttpReply::withStatus(int status, const QByteArray& body, const QByteArray& contentType)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    // An empty type leaves the field out, which redirect() relies on.
    if (!contentType.isEmpty())
        reply.headers.set("Content-Type", contentType);
    return reply;
}

HttpReply HttpReply::redirect(int status, const QByteArray& location)
{
    return withStatus(status, {}, {}).header("Location", location);
}

HttpReply HttpReply::closeWithoutAnswer()
{
    HttpReply reply;
    // Status, fields and body go unused with this kind, but a delay set with delayed() still
    // applies before the close.
    reply.kind = Kind::CloseWithoutAnswer;
    return reply;
}

HttpReply HttpReply::resetWithoutAnswer()
{
    HttpReply reply;
    reply.kind = Kind::ResetWithoutAnswer;
    return reply;
}

HttpReply HttpReply::neverAnswer()
{
    HttpReply reply;
    reply.kind = Kind::NeverAnswer;
    return reply;
}

HttpReply& HttpReply::header(const QByteArray& name, const QByteArray& value)
{
    // Replaces an earlier field of that name, so a Content-Type given to the factory can be
    // overridden here.
    headers.set(name, value);
    return *this;
}

HttpReply& HttpReply::chunked(int pieceSize)
{
    // At least 1, because a chunkSize of 0 means a body that is not chunked.
    chunkSize = qMax(1, pieceSize);
    return *this;
}

HttpReply& HttpReply::untilClose()
{
    closeDelimited = true;
    // Without a length, closing the connection is the only sign that the body has ended.
    closeAfter = true;
    return *this;
}

HttpReply& HttpReply::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

HttpReply& HttpReply::drip(int bytesPerStep, int intervalMs)
{
    // At least 1, because 0 would turn dripping off.
    dripBytes = qMax(1, bytesPerStep);
    dripIntervalMs = intervalMs;
    return *this;
}

HttpReply& HttpReply::truncatedAfter(qsizetype bodyBytes)
{
    // The three cut setters share these two members, so the last call wins. A count of 0 sends the
    // head alone, and one that reaches the body's full size cuts nothing.
    cutAfter = bodyBytes;
    cut = Cut::Close;
    return *this;
}

HttpReply& HttpReply::resetAfter(qsizetype bodyBytes)
{
    cutAfter = bodyBytes;
    cut = Cut::Reset;
    return *this;
}

HttpReply& HttpReply::stallAfter(qsizetype bodyBytes)
{
    cutAfter = bodyBytes;
    cut = Cut::Stall;
    return *this;
}

HttpReply& HttpReply::thenClose()
{
    closeAfter = true;
    return *this;
}

QByteArray HttpReply::head() const
{
    // Works on a copy, so asking for the head leaves the reply unchanged.
    HttpHeaders fields = headers;
    if (chunkSize > 0) {
        fields.set("Transfer-Encoding", "chunked");
        fields.remove("Content-Length");
    } else if (!closeDelimited && !fields.contains("Content-Length")) {
        // The full size, even when a cut is planned: a 100-byte body with truncatedAfter(10)
        // announces 100 and sends 10, which is how the client can notice. A length set by the
        // caller is kept.
        fields.set("Content-Length", QByteArray::number(body.size()));
    }
    if (closeAfter || closeDelimited)
        fields.set("Connection", "close");
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' '
        + (reason.isEmpty() ? reasonPhrase(status) : reason) + "\r\n";
    for (const auto& field : fields.fields())
        text += field.first + ": " + field.second + "\r\n";
    return text + "\r\n";
}

QByteArray HttpReply::encodedBody() const
{
    return chunkSize > 0 ? encodeChunked(body, chunkSize) : body;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

} // namespace testsupport
