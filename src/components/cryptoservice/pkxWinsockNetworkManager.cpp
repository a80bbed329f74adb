#include "components/cryptoservice/pkxWinsockNetworkManager.h"

#include "components/common/Cancellation.h"
#include "components/cryptoservice/CryptoFrame.h"
#include "platform/Settings.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

namespace cryptoservice {
namespace {

const char* const kConnectFailed = "Winsock НЕ удалось установить связь с CryptoServise";
const char* const kSendFailed = "НЕ удалось передать пакет CryptoServise";
const char* const kReceiveFailed = "НЕ удалось получить пакет от CryptoServise";

Q_LOGGING_CATEGORY(lcCryptoTransport, "harvella.cryptoservice")

// The connection's socket, driven without blocking: every wait is a poll on the socket and on a
// wake-up descriptor, bounded by the single call's time-out and the call's deadline, so a
// cancellation from another thread ends any wait at once. On every way out the receive direction
// is shut down, then the socket is closed.
class Connection {
public:
    Connection()
        : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~Connection()
    {
        if (m_fd >= 0) {
            ::shutdown(m_fd, SHUT_RD);
            ::close(m_fd);
        }
        if (m_wake >= 0)
            ::close(m_wake);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Thread-safe: makes the connection fail its current and every later wait.
    void cancel()
    {
        m_cancelled = true;
        const quint64 one = 1;
        if (m_wake >= 0) [[maybe_unused]]
            const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }

    // Connecting has no time-out of its own; the call's deadline and a cancellation end it.
    bool open(const QString& host, int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        if (m_cancelled || m_wake < 0 || port < 0 || port > 65535
            || ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
            return false;
        address.sin_port = htons(quint16(port));
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        if (errno != EINPROGRESS || !wait(POLLOUT, 0))
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return false;
        // A service that took the connection and reset it at once was reached: the send fails.
        return error == 0 || error == ECONNRESET || error == EPIPE;
    }

    // Each single send or receive waits at most `ms` (0: without limit, as with the service's other
    // clients) and never past the call's deadline.
    void setTimeout(qint64 ms) { m_timeoutMs = std::max<qint64>(ms, 0); }

    // MSG_NOSIGNAL: a peer that has gone away is a failed send, never a SIGPIPE.
    bool sendAll(const char* data, qint64 size)
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t sent = ::send(m_fd, data + done, size_t(size - done), MSG_NOSIGNAL);
            if (sent >= 0) {
                done += sent;
                continue;
            }
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(POLLOUT, m_timeoutMs))
                return false;
        }
        return true;
    }

    qint64 receive(char* into, qint64 max)
    {
        for (;;) {
            const ssize_t got = ::recv(m_fd, into, size_t(max), 0);
            if (got >= 0)
                return got;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(POLLIN, m_timeoutMs))
                return -1;
        }
    }

private:
    // Waits until the socket is ready for `events`: false on the time-out, the deadline, a
    // cancellation or an error.
    bool wait(short events, qint64 timeoutMs)
    {
        for (;;) {
            if (m_cancelled)
                return false;
            qint64 ms = timeoutMs == 0 ? -1 : timeoutMs;
            if (!m_deadline.isForever()) {
                const qint64 left = m_deadline.remainingTime();
                if (left <= 0)
                    return false;
                ms = ms < 0 ? left : std::min(ms, left);
            }
            pollfd watched[2] = { { m_fd, events, 0 }, { m_wake, POLLIN, 0 } };
            const int rc = ::poll(watched, 2, int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc <= 0 || m_cancelled)
                return false;
            if (watched[0].revents != 0)
                return true;
        }
    }

    int m_fd = -1;
    const int m_wake;
    std::atomic_bool m_cancelled { false };
    qint64 m_timeoutMs = 0;
    QDeadlineTimer m_deadline { QDeadlineTimer::Forever };
};

quint32 frameBound()
{
    const qint64 bound = platform::Settings::int64(platform::Setting::CryptoFrameBound);
    return quint32(std::clamp<qint64>(bound, 1, std::numeric_limits<qint32>::max()));
}

} // namespace

bool cryptoServiceHostAllowed(const QString& host)
{
    in_addr address {};
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &address) == 1
        && (ntohl(address.s_addr) >> 24) == 127)
        return true;
    return platform::Settings::value(platform::Setting::CryptoServiceAllowRemoteHost).toBool();
}

TWinsockNetworkManager::TWinsockNetworkManager(const QString& host, int port, qint64 sendTimeoutMs,
    qint64 receiveTimeoutMs, components::Cancellation* cancellation)
    : m_host(host)
    , m_port(port)
    , m_dwSendTimeout(sendTimeoutMs)
    , m_dwReciveTimeout(receiveTimeoutMs)
    , m_cancellation(cancellation)
{
}

bool TWinsockNetworkManager::SendRequstAndReciveResponse(
    quint8 bExpectedPackage, const QByteArray& bufForSend, qint32 sizeBufForSend, QString& AErrorMessage)
{
    AErrorMessage.clear();
    m_recivXmlBuffer.clear();
    m_sizeRecivXmlBuffer = 0;

    if (!cryptoServiceHostAllowed(m_host)) {
        qCWarning(lcCryptoTransport) << "crypto service at" << m_host
                                     << "refused: not a loopback address, and "
                                        "CryptoServiceAllowRemoteHost does not allow another host";
        AErrorMessage = QString::fromUtf8(kConnectFailed);
        return false;
    }

    Connection connection;
    // Released before the connection goes, so the stop request never reaches a closed descriptor.
    std::optional<components::Cancellation::Registration> stop;
    if (m_cancellation)
        stop = m_cancellation->onCancel([&connection] { connection.cancel(); });
    const qint64 deadlineMs = platform::Settings::int64(platform::Setting::CryptoCallDeadlineMs);
    if (deadlineMs > 0)
        connection.setDeadline(QDeadlineTimer(deadlineMs));
    if (!connection.open(m_host, m_port)) {
        AErrorMessage = QString::fromUtf8(kConnectFailed);
        return false;
    }

    connection.setTimeout(m_dwSendTimeout);
    if (!connection.sendAll(
            bufForSend.constData(), std::clamp<qint64>(sizeBufForSend, 0, bufForSend.size()))) {
        AErrorMessage = QString::fromUtf8(kSendFailed);
        return false;
    }

    connection.setTimeout(m_dwReciveTimeout);
    const ReadSome read = [&connection](char* into, qint64 max) { return connection.receive(into, max); };
    if (!readReplyFrame(read, bExpectedPackage, frameBound(), m_recivXmlBuffer)) {
        AErrorMessage = QString::fromUtf8(kReceiveFailed);
        return false;
    }
    m_sizeRecivXmlBuffer = qint32(m_recivXmlBuffer.size());
    return true;
}

} // namespace cryptoservice
