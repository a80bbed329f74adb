#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QTcpServer;
class QThread;

namespace testsupport {

class ServerConnection;

// What a loopback server presents when it speaks TLS: its certificate, the private key, and any
// intermediate certificates to send after it.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey privateKey;
    QList<QSslCertificate> chain;
};

// Base of every test server: listens on 127.0.0.1 on a free port in a thread of its own with its
// own event loop, so it answers while the code under test blocks the test's thread in a call.
//
// start() returns once the server listens (and throws when it cannot); the destructor stops it.
// Everything a subclass overrides runs on the server's thread. A subclass whose members are used
// on that thread calls stop() in its own destructor, before those members go away.
class LoopbackServer {
public:
    LoopbackServer();
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Serve TLS with this identity (call before start()). Clients are not asked for certificates.
    void setTls(const TlsIdentity& identity);
    bool isTls() const { return m_tls; }

    // Listen on this port instead of a free one (call before start()); for programs run by hand.
    void setRequestedPort(quint16 port);

    void start();
    // Closes the listener and every connection, then ends the thread; safe to call twice.
    void stop();
    bool isRunning() const { return m_thread != nullptr; }

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port><path>", or https when TLS is on.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // Runs `work` on the server's thread and waits for it to finish.
    void runOnServerThread(const std::function<void()>& work) const;

protected:
    // A new connection was accepted (after the TLS handshake when TLS is on). The connection
    // deletes itself once the peer closes it or its plan closed it.
    virtual void acceptConnection(ServerConnection* connection) = 0;
    // The server is stopping; runs on its thread before the connections are closed.
    virtual void aboutToStop() { }
    // The object that lives on the server thread; a parent for helpers a subclass creates there.
    QObject* serverContext() const { return m_context; }

private:
    void listenOnThread();
    void acceptPending();

    TlsIdentity m_identity;
    bool m_tls = false;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    QTcpServer* m_listener = nullptr;
    quint16 m_port = 0;
    quint16 m_requestedPort = 0;
    quint64 m_nextId = 1;
};

// A loopback port on which nothing listens (it was free a moment ago), for "no server there" cases.
quint16 closedPort();

} // namespace testsupport
