#pragma once

#include <QByteArray>
#include <QObject>
#include <QQueue>

#include <variant>

class QTcpSocket;

namespace testsupport {

// One accepted connection of a loopback server, used only on the server's thread.
//
// Received bytes gather in input() (the owner consumes what it has parsed) and inputArrived()
// tells that more came. What goes back is a plan of steps run in order: bytes to send, pauses,
// bytes dripped slowly, and a graceful close or a reset. The plan lets a test double misbehave the
// way real peers do (late, slow, truncated, cut off) without blocking the server's thread.
class ServerConnection : public QObject {
    Q_OBJECT
public:
    ServerConnection(QTcpSocket* socket, quint64 id, QObject* parent);

    // Numbered from 1 in the order the server accepted connections.
    quint64 id() const { return m_id; }
    QTcpSocket* socket() const { return m_socket; }

    // Bytes received and not yet consumed.
    QByteArray& input() { return m_input; }
    void consume(qsizetype n) { m_input.remove(0, n); }
    // True once the peer has closed its side.
    bool peerClosed() const { return m_peerClosed; }

    // Plan steps, appended to what is already planned.
    void send(const QByteArray& bytes);
    void pause(int ms);
    void drip(const QByteArray& bytes, int bytesPerStep, int intervalMs);
    // Closes after everything planned before it was written (the peer sees an orderly end).
    void close();
    // Aborts with a TCP reset once what was planned before it has reached the peer.
    void reset();
    // True when nothing is left to run.
    bool idle() const { return m_plan.isEmpty() && !m_running; }

signals:
    // `bytes` just came and were appended to input().
    void inputArrived(const QByteArray& bytes);
    // The planned steps have all run.
    void planDone();

private:
    struct Send {
        QByteArray bytes;
    };
    struct Pause {
        int ms;
    };
    struct Close { };
    struct Reset { };
    using Step = std::variant<Send, Pause, Close, Reset>;

    void plan(Step step);
    void runNext();
    void resetWhenDelivered(int attemptsLeft);

    QTcpSocket* m_socket;
    quint64 m_id;
    QByteArray m_input;
    QQueue<Step> m_plan;
    bool m_running = false;
    bool m_peerClosed = false;
    bool m_finished = false;
};

} // namespace testsupport
