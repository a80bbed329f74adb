/*
 * Parses HTTP requests and responses from a buffer that may still be growing, and encodes chunked
 * bodies. Both parsers split the head first and then let the fields decide how the body is
 * delimited. They keep no state between calls: while a message is incomplete the caller appends
 * bytes and passes the whole buffer again. The message is filled in only on Complete, and only
 * then does the consumed count tell where the next message starts.
 */
#include "HttpMessage.h"

#include <QUrl>

namespace testsupport {

QByteArray HttpHeaders::value(const QByteArray& name) const
{
    for (const auto& field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    // An absent field and an empty one look the same here; contains() tells them apart.
    return {};
}

bool HttpHeaders::contains(const QByteArray& name) const
{
    for (const auto& field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value)
{
    // Drops every field of that name, whatever its case, so exactly one is left, at the end of the
    // list.
    remove(name);
    add(name, value);
}

void HttpHeaders::remove(const QByteArray& name)
{
    m_fields.removeIf(
        [&name](const auto& field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString HttpRequest::path() const
{
    const QUrl url = QUrl::fromEncoded(target);
    return url.path(QUrl::FullyDecoded);
}

QUrlQuery HttpRequest::query() const
{
    return QUrlQuery(QUrl::fromEncoded(target));
}

bool HttpRequest::keepAlive() const
{
    const QByteArray connection = headers.value("Connection").toLower();
    // HTTP/1.0 closes unless keep-alive is asked for; later versions stay open unless close is
    // given.
    if (version == "HTTP/1.0")
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

namespace {

constexpr qsizetype kMaxHead = 1 << 20;

// Head: start line and fields up to the empty line. Returns the offset after it, 0 if incomplete,
// -1 if malformed.
qsizetype parseHead(const QByteArray& buffer, QList<QByteArray>& startLine, HttpHeaders& headers)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // Without an end of the head in sight, more than 1 MiB is given up as malformed, so a peer
    // that never ends its head cannot keep the caller collecting.
    if (end < 0)
        return buffer.size() > kMaxHead ? -1 : 0;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QByteArray first = lines.first().trimmed();
    const qsizetype a = first.indexOf(' ');
    const qsizetype b = first.indexOf(' ', a + 1);
    if (a <= 0)
        return -1;
    // There are three parts even if the last is empty, so callers may index them after a positive
    // return. "HTTP/1.1 404 Not Found" gives "HTTP/1.1", "404" and "Not Found", as only the first
    // two spaces separate.
    startLine = { first.left(a), b < 0 ? first.mid(a + 1) : first.mid(a + 1, b - a - 1),
        b < 0 ? QByteArray() : first.mid(b + 1) };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return -1;
        headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return end + 4;
}

// A chunked body from `at`. Returns the offset after it, 0 if incomplete, -1 if malformed.
qsizetype parseChunked(const QByteArray& buffer, qsizetype at, QByteArray& body)
{
    // Each round takes one chunk: a size line, the data and a line end. Chunks already added to
    // the body stay there when the result is incomplete, so callers pass a fresh body for every
    // attempt.
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return 0;
        QByteArray sizeText = buffer.mid(at, lineEnd - at);
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        // The size is hexadecimal, with any extension after the semicolon cut off: "1a;x=y" means
        // 26 bytes.
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return -1;
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer fields up to the empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", at);
                if (trailerEnd < 0)
                    return 0;
                const bool last = trailerEnd == at;
                at = trailerEnd + 2;
                if (last)
                    return at;
            }
        }
        if (buffer.size() < at + size + 2)
            return 0;
        body += buffer.mid(at, size);
        if (buffer.mid(at + size, 2) != "\r\n")
            return -1;
        at += size + 2;
    }
}

bool isChunked(const HttpHeaders& headers)
{
    return headers.value("Transfer-Encoding").toLower().contains("chunked");
}

// The body after the head at `at`: by chunks, by length, or (if `toEnd`) everything.
ParseStatus parseBody(const QByteArray& buffer, qsizetype at, const HttpHeaders& headers, bool toEnd,
    QByteArray& body, qsizetype& consumed)
{
    // Chunked coding is looked at first and so wins over a Content-Length that is also present.
    if (isChunked(headers)) {
        const qsizetype end = parseChunked(buffer, at, body);
        if (end < 0)
            return ParseStatus::Malformed;
        if (end == 0)
            return ParseStatus::Incomplete;
        consumed = end;
        return ParseStatus::Complete;
    }
    if (headers.contains("Content-Length")) {
        bool ok = false;
        const qlonglong length = headers.value("Content-Length").toLongLong(&ok);
        if (!ok || length < 0)
            return ParseStatus::Malformed;
        if (buffer.size() - at < length)
            return ParseStatus::Incomplete;
        body = buffer.mid(at, length);
        consumed = at + length;
        return ParseStatus::Complete;
    }
    // Requests come this way: with neither field they have no body, and bytes after the head
    // belong to the next message.
    if (!toEnd) {
        consumed = at;
        return ParseStatus::Complete;
    }
    body = buffer.mid(at);
    consumed = buffer.size();
    return ParseStatus::Complete;
}

} // namespace

ParseStatus parseHttpRequest(const QByteArray& buffer, HttpRequest& request, qsizetype& consumed)
{
    QList<QByteArray> startLine;
    HttpHeaders headers;
    const qsizetype at = parseHead(buffer, startLine, headers);
    // The start line may be empty when the head is malformed or incomplete, so it is indexed only
    // for a positive offset. A request line without a version is refused.
    if (at < 0 || (at > 0 && startLine[2].isEmpty()))
        return ParseStatus::Malformed;
    if (at == 0)
        return ParseStatus::Incomplete;
    QByteArray body;
    const ParseStatus status = parseBody(buffer, at, headers, false, body, consumed);
    if (status != ParseStatus::Complete)
        return status;
    request.method = startLine[0];
    request.target = startLine[1];
    request.version = startLine[2];
    request.headers = headers;
    request.body = body;
    request.chunked = isChunked(headers);
    return ParseStatus::Complete;
}

ParseStatus parseHttpResponse(
    const QByteArray& buffer, bool peerClosed, HttpResponse& response, qsizetype& consumed, bool bodiless)
{
    QList<QByteArray> startLine;
    HttpHeaders headers;
    const qsizetype at = parseHead(buffer, startLine, headers);
    if (at < 0)
        return ParseStatus::Malformed;
    // A close before the first byte leaves the result Incomplete, as no response had begun; a
    // close in the middle of the head makes it Malformed.
    if (at == 0)
        return peerClosed && !buffer.isEmpty() ? ParseStatus::Malformed : ParseStatus::Incomplete;
    bool ok = false;
    const int status = startLine[1].toInt(&ok);
    if (!ok)
        return ParseStatus::Malformed;
    QByteArray body;
    // These answers end with their head even when a Content-Length is given, as for a HEAD
    // request.
    const bool noBody = bodiless || status == 204 || status == 304 || (status >= 100 && status < 200);
    ParseStatus result = ParseStatus::Complete;
    if (noBody)
        consumed = at;
    else
        result = parseBody(buffer, at, headers, true, body, consumed);
    if (result == ParseStatus::Incomplete && peerClosed)
        return ParseStatus::Malformed;
    const bool delimitedByClose = !noBody && !isChunked(headers) && !headers.contains("Content-Length");
    // With no length and no chunks only the close marks the end of the body, so everything
    // received so far stays provisional until then.
    if (result == ParseStatus::Complete && delimitedByClose && !peerClosed)
        return ParseStatus::Incomplete;
    if (result != ParseStatus::Complete)
        return result;
    response.version = startLine[0];
    response.status = status;
    response.reason = startLine[2];
    response.headers = headers;
    response.body = body;
    return ParseStatus::Complete;
}

QByteArray encodeChunked(const QByteArray& body, int chunkSize)
{
    // A chunk size of 0 would keep the loop from advancing, and a negative one would step
    // backwards.
    const int size = qMax(1, chunkSize);
    QByteArray encoded;
    // Ten bytes in chunks of 4 give pieces of 4, 4 and 2. An empty body skips the loop and yields
    // the last chunk alone; a zero-sized piece before it would end the body early.
    for (qsizetype at = 0; at < body.size(); at += size) {
        const QByteArray piece = body.mid(at, size);
        encoded += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return encoded + "0\r\n\r\n";
}

} // namespace testsupport
