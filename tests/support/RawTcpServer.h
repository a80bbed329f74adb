#pragma once

#include "LoopbackServer.h"
#include "WaitableLog.h"

#include <QByteArray>
#include <QMutex>

#include <functional>

namespace testsupport {

class ServerConnection;

// What a raw TCP test server saw on one connection: every byte received, and whether it ended.
struct RawExchange {
    quint64 connection = 0;
    QByteArray received;
    bool closed = false;
};

// A TCP test server for binary protocols, on its own thread (see LoopbackServer). The handler runs
// on the server's thread each time bytes arrive on a connection; it looks at connection.input(),
// consumes what forms a whole message and plans the answer with the connection's send, drip,
// pause, close and reset steps (see ServerConnection). The log holds one entry per connection.
//
//   RawTcpServer server;
//   server.setHandler([](ServerConnection& c) {
//       if (c.input().size() < 5) return;        // wait for a whole frame head
//       ... c.consume(n); c.send(replyFrame); c.close();
//   });
class RawTcpServer : public LoopbackServer {
public:
    using Handler = std::function<void(ServerConnection& connection)>;

    RawTcpServer();
    ~RawTcpServer() override;

    void setHandler(Handler handler);
    // Runs when a connection is accepted, before any byte arrives (for services that speak first).
    void setGreeter(Handler greeter);

    WaitableLog<RawExchange>& exchanges() { return m_exchanges; }

protected:
    void acceptConnection(ServerConnection* connection) override;

private:
    Handler handler() const;

    WaitableLog<RawExchange> m_exchanges;
    mutable QMutex m_mutex;
    Handler m_handler;
    Handler m_greeter;
};

} // namespace testsupport
