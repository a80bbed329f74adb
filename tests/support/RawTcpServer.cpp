/*
 * Records what each connection receives and passes arriving bytes to a replaceable handler.
 * Accepting a connection opens its log entry, wires its signals to the server's context and then
 * runs the greeter. The mutex guards only the two callbacks, which a test may replace from its own
 * thread.
 */
#include "RawTcpServer.h"

#include "ServerConnection.h"

namespace testsupport {

RawTcpServer::RawTcpServer() = default;

RawTcpServer::~RawTcpServer()
{
    // Stopped here because the log, mutex and callbacks used by the connection slots are gone by
    // the time the base destructor runs.
    stop();
}

void RawTcpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

void RawTcpServer::setGreeter(Handler greeter)
{
    QMutexLocker lock(&m_mutex);
    m_greeter = std::move(greeter);
}

RawTcpServer::Handler RawTcpServer::handler() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so the callback runs with the mutex released and may itself call
    // setHandler().
    return m_handler;
}

void RawTcpServer::acceptConnection(ServerConnection* connection)
{
    const int entry = m_exchanges.append({ connection->id(), {}, false });
    QObject::connect(connection, &ServerConnection::inputArrived, serverContext(),
        [this, connection, entry](const QByteArray& bytes) {
            m_exchanges.update(entry, [&bytes](RawExchange& e) { e.received += bytes; });
            if (const Handler respond = handler())
                respond(*connection);
        });
    QObject::connect(connection, &QObject::destroyed, serverContext(),
        [this, entry] { m_exchanges.update(entry, [](RawExchange& e) { e.closed = true; }); });
    Handler greet;
    {
        QMutexLocker lock(&m_mutex);
        greet = m_greeter;
    }
    if (greet)
        greet(*connection);
}

} // namespace testsupport
