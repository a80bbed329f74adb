#pragma once

#include "HttpMessage.h"

#include <QByteArray>

#include <functional>

namespace testsupport {

// What a BlockingClient got: the bytes, in how many reads, and how the stream ended.
struct Received {
    QByteArray bytes;
    int reads = 0;
    // 0: the peer closed in order; ECONNRESET: it reset; EAGAIN: nothing more within the wait;
    // -1: the reading stopped because the caller had enough.
    int endErrno = -1;
};

// A plain blocking TCP client to 127.0.0.1 that blocks the calling thread in every call, as the
// code under test does; only a server on its own thread can answer it. It sees exactly what went
// over the wire (split reads, orderly close or reset), which a Qt socket does not tell apart.
class BlockingClient {
public:
    explicit BlockingClient(quint16 port, int receiveTimeoutMs = 5000);
    ~BlockingClient();
    BlockingClient(const BlockingClient&) = delete;
    BlockingClient& operator=(const BlockingClient&) = delete;

    bool connected() const { return m_connected; }
    // Sends everything; false when the connection failed.
    bool send(const QByteArray& bytes);
    // Reads until the peer closes, an error or time-out, or `enough` says the bytes so far suffice.
    Received receive(const std::function<bool(const QByteArray&)>& enough = {});
    // Reads one whole HTTP response (status 0 when none could be read). `bodiless`: an answer that
    // has no body whatever its fields say (to HEAD, or a 2xx to CONNECT).
    HttpResponse receiveResponse(bool bodiless = false);

private:
    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_pending; // bytes read past the last response
};

} // namespace testsupport
