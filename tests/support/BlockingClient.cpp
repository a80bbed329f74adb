/*
 * Speaks TCP to the loopback address through bare sockets and cuts the received stream into HTTP
 * responses. Receiving starts with the bytes kept from the previous response and then reads on
 * until a predicate is content or the stream ends; receiving a response uses the HTTP parser as
 * that predicate and keeps what lies behind the message for the next call.
 */
#include "BlockingClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

BlockingClient::BlockingClient(quint16 port, int receiveTimeoutMs)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // 1500 ms becomes 1 s and 500000 µs.
    const timeval timeout { receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000 };
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

BlockingClient::~BlockingClient()
{
    ::close(m_fd);
}

bool BlockingClient::send(const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE would end the test
        // process.
        const ssize_t n = ::send(m_fd, bytes.constData() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

Received BlockingClient::receive(const std::function<bool(const QByteArray&)>& enough)
{
    Received result;
    result.bytes = std::exchange(m_pending, {});
    // Kept bytes may already suffice; reading on could then wait for data that never comes.
    if (!result.bytes.isEmpty() && enough && enough(result.bytes))
        return result;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            result.endErrno = n == 0 ? 0 : (errno == EWOULDBLOCK ? EAGAIN : errno);
            return result;
        }
        result.bytes.append(buffer, n);
        ++result.reads;
        if (enough && enough(result.bytes))
            return result;
    }
}

HttpResponse BlockingClient::receiveResponse(bool bodiless)
{
    HttpResponse response;
    qsizetype used = 0;
    Received got = receive([&](const QByteArray& bytes) {
        return parseHttpResponse(bytes, false, response, used, bodiless) == ParseStatus::Complete;
    });
    // Once the stream has ended, a body without a stated length can be complete, so the bytes are
    // parsed again with peerClosed set.
    if (got.endErrno != -1
        && parseHttpResponse(got.bytes, true, response, used, bodiless) != ParseStatus::Complete)
        return {};
    m_pending = got.bytes.mid(used);
    return response;
}

} // namespace testsupport
