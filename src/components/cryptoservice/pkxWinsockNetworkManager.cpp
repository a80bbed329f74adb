#include "components/cryptoservice/pkxWinsockNetworkManager.h"

#include "components/cryptoservice/CryptoFrame.h"
#include "platform/Settings.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace cryptoservice {
namespace {

const char* const kConnectFailed = "Winsock НЕ удалось установить связь с CryptoServise";
const char* const kSendFailed = "НЕ удалось передать пакет CryptoServise";
const char* const kReceiveFailed = "НЕ удалось получить пакет от CryptoServise";

// The connection's socket: on every way out the receive direction is shut down, then it is closed.
class Connection {
public:
    Connection() = default;
    ~Connection()
    {
        if (m_fd >= 0) {
            ::shutdown(m_fd, SHUT_RD);
            ::close(m_fd);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const QString& host, int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        if (port < 0 || port > 65535
            || ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
            return false;
        address.sin_port = htons(quint16(port));
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        int rc;
        do {
            rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } while (rc < 0 && errno == EINTR);
        return rc == 0;
    }

    // Each single send or receive waits at most `ms` (0: without limit, as with the service's other
    // clients) and never past the call's deadline.
    void setTimeout(int option, qint64 ms)
    {
        m_option = option;
        m_timeoutMs = std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max());
        applyTimeout();
    }

    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }

    // MSG_NOSIGNAL: a peer that has gone away is a failed send, never a SIGPIPE.
    bool sendAll(const char* data, qint64 size)
    {
        qint64 done = 0;
        while (done < size) {
            if (!applyTimeout())
                return false;
            const ssize_t sent = ::send(m_fd, data + done, size_t(size - done), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0)
                return false;
            done += sent;
        }
        return true;
    }

    qint64 receive(char* into, qint64 max)
    {
        ssize_t got;
        do {
            if (!applyTimeout())
                return -1;
            got = ::recv(m_fd, into, size_t(max), 0);
        } while (got < 0 && errno == EINTR);
        return got;
    }

private:
    // Sets the socket's time-out to what is left of both limits; false once the deadline passed.
    bool applyTimeout()
    {
        if (m_option < 0)
            return true;
        qint64 ms = m_timeoutMs;
        if (!m_deadline.isForever()) {
            const qint64 left = m_deadline.remainingTime();
            if (left <= 0)
                return false;
            ms = ms == 0 ? left : std::min(ms, left);
        }
        timeval tv {};
        tv.tv_sec = time_t(ms / 1000);
        tv.tv_usec = suseconds_t((ms % 1000) * 1000);
        ::setsockopt(m_fd, SOL_SOCKET, m_option, &tv, sizeof tv);
        return true;
    }

    int m_fd = -1;
    int m_option = -1;
    qint64 m_timeoutMs = 0;
    QDeadlineTimer m_deadline { QDeadlineTimer::Forever };
};

quint32 frameBound()
{
    const qint64 bound = platform::Settings::int64(platform::Setting::CryptoFrameBound);
    return quint32(std::clamp<qint64>(bound, 1, std::numeric_limits<qint32>::max()));
}

} // namespace

TWinsockNetworkManager::TWinsockNetworkManager(
    const QString& host, int port, qint64 sendTimeoutMs, qint64 receiveTimeoutMs)
    : m_host(host)
    , m_port(port)
    , m_dwSendTimeout(sendTimeoutMs)
    , m_dwReciveTimeout(receiveTimeoutMs)
{
}

bool TWinsockNetworkManager::SendRequstAndReciveResponse(
    quint8 bExpectedPackage, const QByteArray& bufForSend, qint32 sizeBufForSend, QString& AErrorMessage)
{
    AErrorMessage.clear();
    m_recivXmlBuffer.clear();
    m_sizeRecivXmlBuffer = 0;

    Connection connection;
    const qint64 deadlineMs = platform::Settings::int64(platform::Setting::CryptoCallDeadlineMs);
    if (deadlineMs > 0)
        connection.setDeadline(QDeadlineTimer(deadlineMs));
    if (!connection.open(m_host, m_port)) {
        AErrorMessage = QString::fromUtf8(kConnectFailed);
        return false;
    }

    connection.setTimeout(SO_SNDTIMEO, m_dwSendTimeout);
    if (!connection.sendAll(
            bufForSend.constData(), std::clamp<qint64>(sizeBufForSend, 0, bufForSend.size()))) {
        AErrorMessage = QString::fromUtf8(kSendFailed);
        return false;
    }

    connection.setTimeout(SO_RCVTIMEO, m_dwReciveTimeout);
    const ReadSome read = [&connection](char* into, qint64 max) { return connection.receive(into, max); };
    if (!readReplyFrame(read, bExpectedPackage, frameBound(), m_recivXmlBuffer)) {
        AErrorMessage = QString::fromUtf8(kReceiveFailed);
        return false;
    }
    m_sizeRecivXmlBuffer = qint32(m_recivXmlBuffer.size());
    return true;
}

} // namespace cryptoservice
