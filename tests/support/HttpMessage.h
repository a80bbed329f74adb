#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace testsupport {

// Header fields in the order they travelled; names compare without regard to case.
class HttpHeaders {
public:
    QByteArray value(const QByteArray& name) const;
    bool contains(const QByteArray& name) const;
    // Replaces every field of that name with one field.
    void set(const QByteArray& name, const QByteArray& value);
    void add(const QByteArray& name, const QByteArray& value) { m_fields.append({ name, value }); }
    void remove(const QByteArray& name);
    const QList<QPair<QByteArray, QByteArray>>& fields() const { return m_fields; }

private:
    QList<QPair<QByteArray, QByteArray>> m_fields;
};

// One request as a test server received it (a chunked body arrives here already joined).
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent: "/path?query", or an absolute URI or "host:port" for a proxy
    QByteArray version; // "HTTP/1.1"
    HttpHeaders headers;
    QByteArray body;
    bool chunked = false; // the body came chunked
    quint64 connection = 0; // ServerConnection::id() it came on
    int indexOnConnection = 0; // 0 for the first request of a connection

    // The decoded path of an origin-form target, without the query.
    QString path() const;
    QUrlQuery query() const;
    // Whether the connection stays open after the reply (HTTP/1.1 unless "Connection: close").
    bool keepAlive() const;
};

// One response as a test client received it.
struct HttpResponse {
    QByteArray version;
    int status = 0;
    QByteArray reason;
    HttpHeaders headers;
    QByteArray body;
};

enum class ParseStatus { Incomplete, Complete, Malformed };

// Parses one request from the start of `buffer`; on Complete, `consumed` is its length in bytes.
ParseStatus parseHttpRequest(const QByteArray& buffer, HttpRequest& request, qsizetype& consumed);

// Parses one response from the start of `buffer`. A body without a length runs to the end of the
// connection, so it is complete only once `peerClosed`. `bodiless`: the answer has no body
// (to HEAD, or a 2xx to CONNECT).
ParseStatus parseHttpResponse(const QByteArray& buffer, bool peerClosed, HttpResponse& response,
    qsizetype& consumed, bool bodiless = false);

// Encodes a body in chunks of at most `chunkSize` bytes, with the final empty chunk.
QByteArray encodeChunked(const QByteArray& body, int chunkSize);

} // namespace testsupport
