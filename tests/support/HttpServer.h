#pragma once

#include "HttpMessage.h"
#include "HttpReply.h"
#include "LoopbackServer.h"
#include "WaitableLog.h"

#include <QHash>
#include <QMutex>
#include <QQueue>

#include <functional>

namespace testsupport {

// An HTTP/1.1 test server on its own thread (see LoopbackServer). It reads requests with
// Content-Length or chunked bodies, keeps connections alive, logs every request, and answers each
// with, in this order of precedence:
//   1. the next queued reply (enqueueReply), used once, whatever the path;
//   2. the reply set for the request's path (setReply), used for every request to it;
//   3. the handler (setHandler), called on the server's thread;
//   4. otherwise 404.
// All of them may be changed while the server runs.
//
//   HttpServer server;
//   server.setReply("/soap/Idorv_Loader", HttpReply::ok(envelope, "text/xml; charset=utf-8"));
//   server.start();
//   ... call server.url("/soap/Idorv_Loader") ...
//   QVERIFY(server.requests().waitForCount(1));
//   QCOMPARE(server.requests().last().headers.value("SOAPAction"), ...);
class HttpServer : public LoopbackServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpServer();
    ~HttpServer() override;

    void setHandler(Handler handler);
    void setReply(const QString& path, const HttpReply& reply);
    void enqueueReply(const HttpReply& reply);
    // Forgets queued and per-path replies (the handler stays).
    void clearReplies();

    WaitableLog<HttpRequest>& requests() { return m_requests; }

protected:
    // Answers one logged request; a subclass may take the connection over instead (a proxy).
    virtual void dispatch(ServerConnection* connection, const HttpRequest& request);
    // The reply the rules above choose for a request.
    HttpReply chooseReply(const HttpRequest& request);
    // Plans a reply on a connection; returns false when the connection ends with it.
    bool sendReply(ServerConnection* connection, const HttpRequest& request, const HttpReply& reply);
    // Stops reading HTTP from a connection (to take it over); bytes received past the last request
    // stay in its input().
    void detach(ServerConnection* connection);

    void acceptConnection(ServerConnection* connection) override;

private:
    struct ConnectionState {
        int requests = 0;
        bool ended = false;
        QMetaObject::Connection reading;
    };
    void readRequests(ServerConnection* connection);

    QHash<ServerConnection*, ConnectionState> m_connections; // server thread only
    WaitableLog<HttpRequest> m_requests;
    QMutex m_mutex; // guards the replies and the handler
    QQueue<HttpReply> m_queue;
    QHash<QString, HttpReply> m_byPath;
    Handler m_handler;
};

} // namespace testsupport
