/*
 * Checks the proxy credentials of a request, then either copies it to its origin or opens a raw
 * tunnel, all on the server's thread. dispatch() gets requests from the base class, records a
 * visit and picks forward() or tunnel(). Both detach the connection from HTTP reading, open an
 * upstream socket and, once it is connected, hand both ends to pipe(), which copies bytes until
 * one side closes. Refusals before that takeover go through sendReply(); a failed upstream
 * connection is answered by hand.
 */
#include "HttpProxy.h"

#include "ServerConnection.h"

#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace testsupport {
namespace {

// Decodes "Basic base64(user:password)"; false when the field is absent or not Basic.
bool decodeBasic(const QByteArray& field, QString& user, QString& password)
{
    if (!field.startsWith("Basic "))
        return false;
    const QByteArray pair = QByteArray::fromBase64(field.mid(6).trimmed());
    // The first colon splits the pair, so a password may contain colons but a user name may not:
    // "a:b:c" gives user "a" and password "b:c".
    const qsizetype colon = pair.indexOf(':');
    if (colon < 0)
        return false;
    user = QString::fromUtf8(pair.left(colon));
    password = QString::fromUtf8(pair.mid(colon + 1));
    return true;
}

// Joins the client's connection and an upstream socket in both directions; when either side
// closes, so does the other.
void pipe(ServerConnection* connection, QTcpSocket* upstream, const QByteArray& first)
{
    // What the client sent after its request while the upstream connection was being opened.
    upstream->write(first + connection->input());
    // Consumed here so that the next inputArrived does not send the same bytes upstream again.
    connection->consume(connection->input().size());
    QObject::connect(connection, &ServerConnection::inputArrived, upstream, [connection, upstream] {
        upstream->write(connection->input());
        connection->consume(connection->input().size());
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, connection,
        [connection, upstream] { connection->send(upstream->readAll()); });
    QObject::connect(upstream, &QTcpSocket::disconnected, connection, [connection, upstream] {
        // Bytes still in the socket's buffer go to the client before its side is closed.
        connection->send(upstream->readAll());
        connection->close();
    });
}

// Opens the upstream connection; `onConnected` runs once it stands, a 502 goes back otherwise.
QTcpSocket* connectUpstream(ServerConnection* connection, const QString& host, quint16 port,
    const std::function<void(QTcpSocket*)>& onConnected)
{
    // A child of the connection, so deleting the connection deletes the socket too. The flag is
    // shared because both handlers outlive this call.
    auto* upstream = new QTcpSocket(connection);
    auto joined = std::make_shared<bool>(false);
    QObject::connect(upstream, &QTcpSocket::connected, connection, [upstream, onConnected, joined] {
        *joined = true;
        onConnected(upstream);
    });
    QObject::connect(upstream, &QTcpSocket::errorOccurred, connection,
        [connection, upstream, joined](QAbstractSocket::SocketError) {
            if (*joined)
                return; // an open pipe ends with its disconnection
            const QByteArray text = "upstream: " + upstream->errorString().toUtf8();
            // head() supplies Content-Length and "Connection: close" but not the body, so the text
            // is appended.
            connection->send(HttpReply::withStatus(502, text).thenClose().head() + text);
            connection->close();
        });
    upstream->connectToHost(host, port);
    return upstream;
}

} // namespace

HttpProxy::HttpProxy(const QString& user, const QString& password)
    : m_user(user)
    , m_password(password)
{
}

HttpProxy::~HttpProxy()
{
    // Ends the server thread while m_visits and the credentials, which dispatch() uses there,
    // still exist.
    stop();
}

QByteArray HttpProxy::basicAuthorization(const QString& user, const QString& password)
{
    // The inverse of decodeBasic(): user "u" and password "p" give "Basic dTpw".
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void HttpProxy::dispatch(ServerConnection* connection, const HttpRequest& request)
{
    ProxyVisit visit;
    visit.method = request.method;
    visit.target = request.target;
    visit.credentialsSent
        = decodeBasic(request.headers.value("Proxy-Authorization"), visit.user, visit.password);
    visit.authorised = visit.credentialsSent && visit.user == m_user && visit.password == m_password;
    // Logged before any answer goes out, refused visits included, so a test that has its reply
    // also finds the visit.
    m_visits.append(visit);

    if (!visit.authorised) {
        // The 407 does not force a close, so a keep-alive client can repeat the request with
        // credentials on the same connection.
        sendReply(connection, request,
            HttpReply::withStatus(407, "proxy authentication required")
                .header("Proxy-Authenticate", "Basic realm=\"loopback proxy\""));
        return;
    }
    if (request.method == "CONNECT")
        tunnel(connection, request);
    else
        forward(connection, request);
}

void HttpProxy::forward(ServerConnection* connection, const HttpRequest& request)
{
    const QUrl url = QUrl::fromEncoded(request.target);
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        sendReply(connection, request, HttpReply::withStatus(400, "absolute http URI expected").thenClose());
        return;
    }
    // One request per upstream connection: the origin closes after its answer, and so do we.
    HttpHeaders headers = request.headers;
    headers.remove("Proxy-Authorization");
    headers.remove("Proxy-Connection");
    // The body was joined when the request was parsed, so it travels on with a plain length:
    // chunks of 4 and 3 bytes become "Content-Length: 7".
    headers.remove("Transfer-Encoding");
    headers.set("Connection", "close");
    if (!request.body.isEmpty() || headers.contains("Content-Length"))
        headers.set("Content-Length", QByteArray::number(request.body.size()));
    QByteArray originForm = url.path(QUrl::FullyEncoded).toUtf8();
    if (originForm.isEmpty())
        originForm = "/";
    if (url.hasQuery())
        originForm += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray outgoing = request.method + ' ' + originForm + ' ' + request.version + "\r\n";
    for (const auto& field : headers.fields())
        outgoing += field.first + ": " + field.second + "\r\n";
    outgoing += "\r\n" + request.body;

    // Must come before the wait for the upstream: otherwise readRequests() would go on parsing
    // bytes that now belong to the pipe.
    detach(connection);
    // The port defaults to 80. The lambda holds its own copy of the outgoing text because
    // `request` is gone by the time the socket connects.
    connectUpstream(connection, url.host(), static_cast<quint16>(url.port(80)),
        [connection, outgoing](QTcpSocket* upstream) { pipe(connection, upstream, outgoing); });
}

void HttpProxy::tunnel(ServerConnection* connection, const HttpRequest& request)
{
    const qsizetype colon = request.target.lastIndexOf(':');
    bool ok = false;
    // toUShort() rejects an empty, non-numeric or too large port, so "host:", "host:x" and
    // "host:70000" all get the 400, as does ":443", whose host is empty.
    const quint16 port = colon > 0 ? request.target.mid(colon + 1).toUShort(&ok) : 0;
    if (!ok) {
        sendReply(connection, request, HttpReply::withStatus(400, "host:port expected").thenClose());
        return;
    }
    const QString host = QString::fromLatin1(request.target.left(colon));
    detach(connection);
    connectUpstream(connection, host, port, [connection](QTcpSocket* upstream) {
        // Sent before pipe() joins the sockets, so the client reads this line ahead of any byte
        // from the origin.
        connection->send("HTTP/1.1 200 Connection established\r\n\r\n");
        pipe(connection, upstream, {});
    });
}

} // namespace testsupport
