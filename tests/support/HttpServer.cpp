/*
 * Reads requests from each connection, logs them and answers them with scripted replies.
 * inputArrived drives readRequests(), which parses, logs and passes each complete request to
 * dispatch(); by default that sends what chooseReply() picks. The per-connection state belongs to
 * the server thread and needs no lock, while the replies and the handler are set from other
 * threads under m_mutex. Once a connection is marked ended, no further request is read from it.
 */
#include "HttpServer.h"

#include "ServerConnection.h"

namespace testsupport {

HttpServer::HttpServer() = default;

HttpServer::~HttpServer()
{
    // Deleting the connections triggers the `destroyed` handlers, which touch m_connections, so
    // this has to happen while that member exists.
    stop();
}

void HttpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

void HttpServer::setReply(const QString& path, const HttpReply& reply)
{
    QMutexLocker lock(&m_mutex);
    m_byPath.insert(path, reply);
}

void HttpServer::enqueueReply(const HttpReply& reply)
{
    QMutexLocker lock(&m_mutex);
    m_queue.enqueue(reply);
}

void HttpServer::clearReplies()
{
    QMutexLocker lock(&m_mutex);
    m_queue.clear();
    m_byPath.clear();
}

void HttpServer::acceptConnection(ServerConnection* connection)
{
    // Only the pointer's value is used as a key here; the object itself is already being
    // destroyed.
    QObject::connect(connection, &QObject::destroyed, serverContext(),
        [this, connection] { m_connections.remove(connection); });
    m_connections[connection].reading = QObject::connect(connection, &ServerConnection::inputArrived,
        serverContext(), [this, connection] { readRequests(connection); });
}

void HttpServer::readRequests(ServerConnection* connection)
{
    // Loops because one arrival may hold several requests. The state is looked up afresh each
    // time, since dispatch() may have ended the connection.
    while (m_connections.contains(connection) && !m_connections[connection].ended) {
        HttpRequest request;
        qsizetype consumed = 0;
        const ParseStatus status = parseHttpRequest(connection->input(), request, consumed);
        // Nothing has been consumed, so the next arrival parses the request again from its first
        // byte.
        if (status == ParseStatus::Incomplete)
            return;
        ConnectionState& state = m_connections[connection];
        if (status == ParseStatus::Malformed) {
            state.ended = true;
            sendReply(connection, request, HttpReply::withStatus(400, "malformed request").thenClose());
            return;
        }
        // Consumed before dispatch(), so that a subclass taking the connection over finds only
        // later bytes in input().
        connection->consume(consumed);
        request.connection = connection->id();
        request.indexOnConnection = state.requests++;
        // Logged before the answer, so a client that has its reply can rely on the entry being
        // there.
        m_requests.append(request);
        dispatch(connection, request);
    }
}

void HttpServer::dispatch(ServerConnection* connection, const HttpRequest& request)
{
    sendReply(connection, request, chooseReply(request));
}

HttpReply HttpServer::chooseReply(const HttpRequest& request)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_queue.isEmpty())
            return m_queue.dequeue();
        if (const auto found = m_byPath.constFind(request.path()); found != m_byPath.cend())
            return *found;
        // Copied so that it runs without the lock: a handler may then call setReply() or
        // enqueueReply() itself without a deadlock.
        handler = m_handler;
    }
    if (!handler)
        return HttpReply::withStatus(404, "no reply scripted for " + request.target);
    try {
        return handler(request);
    } catch (const std::exception& e) {
        // An exception must not escape into the server's event loop; the client sees it instead.
        qWarning("test HTTP handler failed on %s: %s", request.target.constData(), e.what());
        return HttpReply::withStatus(500, "handler failed: " + QByteArray(e.what()));
    }
}

bool HttpServer::sendReply(ServerConnection* connection, const HttpRequest& request, const HttpReply& reply)
{
    // Uses find() rather than [], which would create an entry for a connection already removed.
    const auto ends = [this, connection] {
        if (auto found = m_connections.find(connection); found != m_connections.end())
            found->ended = true;
        return false;
    };
    // Comes before the switch, so closes and resets without an answer are delayed too.
    if (reply.delayMs > 0)
        connection->pause(reply.delayMs);
    switch (reply.kind) {
    case HttpReply::Kind::NeverAnswer: return ends();
    case HttpReply::Kind::CloseWithoutAnswer: connection->close(); return ends();
    case HttpReply::Kind::ResetWithoutAnswer: connection->reset(); return ends();
    case HttpReply::Kind::Answer: break;
    }

    HttpReply answer = reply;
    if (!request.keepAlive())
        answer.closeAfter = true;
    // The head is still built from the full body, so a HEAD reply announces the length a GET
    // would. With no body to send, a cut has no effect.
    const bool noBody = request.method == "HEAD" || answer.status == 204 || answer.status == 304;
    QByteArray body = noBody ? QByteArray() : answer.encodedBody();
    // With a 10-byte body, a cut at 4 sends 4 bytes; a cut at 10 is no cut.
    const bool cutShort = answer.cutAfter >= 0 && answer.cutAfter < body.size();
    if (cutShort)
        body.truncate(answer.cutAfter);

    connection->send(answer.head());
    if (answer.dripBytes > 0)
        connection->drip(body, answer.dripBytes, answer.dripIntervalMs);
    else
        connection->send(body);
    if (cutShort) {
        switch (answer.cut) {
        case HttpReply::Cut::Close: connection->close(); break;
        case HttpReply::Cut::Reset: connection->reset(); break;
        // The connection stays open, but ends() below stops any further request on it from being
        // read.
        case HttpReply::Cut::Stall: break;
        }
        return ends();
    }
    if (answer.closeAfter) {
        connection->close();
        return ends();
    }
    return true;
}

void HttpServer::detach(ServerConnection* connection)
{
    if (auto found = m_connections.find(connection); found != m_connections.end()) {
        // Disconnecting stops later arrivals from being parsed; the flag stops the readRequests()
        // loop that may be calling right now.
        QObject::disconnect(found->reading);
        found->ended = true;
    }
}

} // namespace testsupport
