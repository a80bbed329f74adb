/*
 * Plays a queue of send, pause, close and reset steps on one socket without blocking its thread.
 * Public calls append steps through plan(), which starts runNext() unless it is already under way;
 * a pause leaves the loop and a timer resumes it. Incoming bytes are gathered independently of the
 * plan. A close, a reset or a disconnect finishes the connection, and steps planned later are
 * dropped.
 */
#include "ServerConnection.h"

#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace testsupport {

ServerConnection::ServerConnection(QTcpSocket* socket, quint64 id, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_id(id)
{
    m_socket->setParent(this);
    // Each planned write should leave as its own segment so that dripped bytes arrive apart.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket->readAll();
        m_input += bytes;
        emit inputArrived(bytes);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_peerClosed = true;
        m_finished = true;
        m_plan.clear();
        // Deferred because the signal can arrive while runNext() is still on the stack, for
        // instance from within flush().
        deleteLater();
    });
}

void ServerConnection::send(const QByteArray& bytes)
{
    plan(Send { bytes });
}

void ServerConnection::pause(int ms)
{
    plan(Pause { ms });
}

void ServerConnection::drip(const QByteArray& bytes, int bytesPerStep, int intervalMs)
{
    // A step of zero or less would never advance the loop, so at least one byte is sent each time.
    // Five bytes with a step of 2 become sends of 2, 2 and 1 bytes with a pause between
    // neighbours, and none after the last.
    const int step = qMax(1, bytesPerStep);
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        if (at > 0)
            plan(Pause { intervalMs });
        plan(Send { bytes.mid(at, step) });
    }
}

void ServerConnection::close()
{
    plan(Close {});
}

void ServerConnection::reset()
{
    plan(Reset {});
}

void ServerConnection::plan(Step step)
{
    if (m_finished)
        return;
    m_plan.enqueue(std::move(step));
    if (!m_running)
        runNext();
}

void ServerConnection::runNext()
{
    m_running = true;
    // m_finished is tested again after every step because a write can reveal that the peer has
    // gone.
    while (!m_plan.isEmpty() && !m_finished) {
        const Step step = m_plan.dequeue();
        if (const auto* send = std::get_if<Send>(&step)) {
            m_socket->write(send->bytes);
            m_socket->flush();
        } else if (const auto* pause = std::get_if<Pause>(&step)) {
            QTimer::singleShot(pause->ms, this, &ServerConnection::runNext);
            // m_running stays true during the pause, so steps planned meanwhile only queue up and
            // cannot overtake it.
            return;
        } else if (std::holds_alternative<Close>(step)) {
            m_finished = true;
            m_plan.clear();
            // Qt still writes out its buffered data before closing, so the earlier sends are not
            // cut short.
            m_socket->disconnectFromHost();
        } else {
            m_finished = true;
            m_plan.clear();
            resetWhenDelivered(1000);
            break;
        }
    }
    m_running = false;
    emit planDone();
}

// A reset throws away whatever the kernel has not delivered yet, so it waits (bounded) until the
// peer has acknowledged every byte sent so far; then SO_LINGER 0 turns the close into a reset.
void ServerConnection::resetWhenDelivered(int attemptsLeft)
{
    m_socket->flush();
    int unacknowledged = 0;
    const int fd = static_cast<int>(m_socket->socketDescriptor());
    // SIOCOUTQ gives the bytes in the kernel's send queue that the peer has not acknowledged;
    // bytesToWrite() covers those still in Qt's buffer. Both must reach zero, or 1000 retries at
    // least 1 ms apart must run out, before the abort.
    if (fd >= 0)
        ::ioctl(fd, SIOCOUTQ, &unacknowledged);
    if ((m_socket->bytesToWrite() > 0 || unacknowledged > 0) && attemptsLeft > 0 && fd >= 0) {
        QTimer::singleShot(1, this, [this, attemptsLeft] { resetWhenDelivered(attemptsLeft - 1); });
        return;
    }
    if (fd >= 0) {
        const linger abortive { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    m_socket->abort();
    deleteLater();
}

} // namespace testsupport
