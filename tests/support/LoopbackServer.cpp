/*
 * Runs a TCP or TLS listener in a thread of its own and hands accepted sockets to the subclass.
 * start() creates the thread and a context object living on it, then listens there; stop() takes
 * everything down in the reverse direction. Listener and connections are children of the context,
 * so they are created and deleted on the server thread through runOnServerThread(). Settings have
 * to be made before start().
 */
#include "LoopbackServer.h"

#include "ServerConnection.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

namespace testsupport {

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::setTls(const TlsIdentity& identity)
{
    if (isRunning())
        throw std::logic_error("LoopbackServer::setTls: the server is already running");
    if (identity.certificate.isNull() || identity.privateKey.isNull())
        throw std::invalid_argument("LoopbackServer::setTls: a certificate and a private key are needed");
    m_identity = identity;
    m_tls = true;
}

void LoopbackServer::start()
{
    if (isRunning())
        throw std::logic_error("LoopbackServer::start: the server is already running");
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("loopback-server"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    // The context belongs to the server thread, so it is deleted there as the thread finishes;
    // stop() just drops the pointer.
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();

    QString failure;
    // The call blocks until the work is done, so capturing the local `failure` by reference is
    // sound.
    runOnServerThread([this, &failure] {
        try {
            listenOnThread();
        } catch (const std::exception& e) {
            // An exception must not pass through the thread's event loop, so its text is carried
            // over and thrown again on the caller's thread.
            failure = QString::fromUtf8(e.what());
        }
    });
    if (!failure.isEmpty()) {
        // Removes the half-started thread, so start() can be tried again.
        stop();
        throw std::runtime_error(failure.toStdString());
    }
}

void LoopbackServer::setRequestedPort(quint16 port)
{
    if (m_thread)
        throw std::logic_error("LoopbackServer::setRequestedPort: the server is already running");
    m_requestedPort = port;
}

void LoopbackServer::listenOnThread()
{
    if (m_tls) {
        auto* tlsListener = new QSslServer(m_context);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // The server's own certificate has to come first, followed by the intermediates.
        configuration.setLocalCertificateChain(
            QList<QSslCertificate> { m_identity.certificate } + m_identity.chain);
        configuration.setPrivateKey(m_identity.privateKey);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tlsListener->setSslConfiguration(configuration);
        m_listener = tlsListener;
    } else {
        m_listener = new QTcpServer(m_context);
    }
    m_listener->setMaxPendingConnections(1000);
    // Emitted for plain connections at once and for TLS ones once their handshake is done.
    QObject::connect(
        m_listener, &QTcpServer::pendingConnectionAvailable, m_context, [this] { acceptPending(); });
    if (!m_listener->listen(QHostAddress::LocalHost, m_requestedPort))
        throw std::runtime_error("loopback server cannot listen: " + m_listener->errorString().toStdString());
    // Read back because a requested port of 0 lets the system pick one.
    m_port = m_listener->serverPort();
}

void LoopbackServer::acceptPending()
{
    // Several connections may be waiting by the time the signal is handled; a null socket ends the
    // loop. Ids start at 1 and go on counting after a restart.
    while (QTcpSocket* socket = m_listener->nextPendingConnection())
        acceptConnection(new ServerConnection(socket, m_nextId++, m_context));
}

void LoopbackServer::stop()
{
    if (!m_thread)
        return;
    // Call stop() from another thread: after this step it waits for the server thread and deletes
    // it. A second call returns early on the null m_thread.
    runOnServerThread([this] {
        aboutToStop();
        if (m_listener)
            m_listener->close();
        for (auto* connection : m_context->findChildren<ServerConnection*>(Qt::FindDirectChildrenOnly)) {
            connection->socket()->abort();
            delete connection;
        }
        delete m_listener;
        m_listener = nullptr;
    });
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_context = nullptr;
    m_port = 0;
}

QUrl LoopbackServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    // The path is taken as decoded text, so a "?" in it is escaped as "%3F" and does not start a
    // query.
    url.setPath(path);
    return url;
}

void LoopbackServer::runOnServerThread(const std::function<void()>& work) const
{
    if (!m_thread)
        throw std::logic_error("LoopbackServer: the server is not running");
    // A blocking queued call to the current thread would deadlock, so work already on the server
    // thread runs directly.
    if (QThread::currentThread() == m_thread) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("no free loopback port");
    // The port is read before `server` is destroyed, which then frees it.
    return server.serverPort();
}

} // namespace testsupport
