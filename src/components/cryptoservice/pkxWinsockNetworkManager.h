#pragma once

#include <QByteArray>
#include <QString>

namespace components {
class Cancellation;
}

namespace cryptoservice {

// Whether the crypto service may be reached at `host`: a loopback address always; another host
// only when the setting CryptoServiceAllowRemoteHost says so, since the service's password and the
// content to sign travel to it in clear.
bool cryptoServiceHostAllowed(const QString& host);

// One request and one reply to the local crypto service over its own TCP connection, on the
// caller's thread. The host is an IPv4 address literal and is never looked up by name. The
// time-outs bound each single send and receive call; the setting CryptoCallDeadlineMs bounds the
// whole call, so a service that drips its reply cannot hold it longer. The reply body is bounded by the
// setting CryptoFrameBound, checked before anything is allocated. No failure raises or ends the process: it
// is one of the transport's four texts. A host that cryptoServiceHostAllowed() refuses is never
// connected to. A cancellation (the calling worker's) ends the exchange at once from any thread.
class TWinsockNetworkManager {
public:
    TWinsockNetworkManager(const QString& host, int port, qint64 sendTimeoutMs, qint64 receiveTimeoutMs,
        components::Cancellation* cancellation = nullptr);

    // bufForSend holds a whole request frame of sizeBufForSend bytes whose type is bExpectedPackage.
    // True: the reply body is available. False: AErrorMessage says what failed.
    bool SendRequstAndReciveResponse(
        quint8 bExpectedPackage, const QByteArray& bufForSend, qint32 sizeBufForSend, QString& AErrorMessage);

    const QByteArray& XmlBufferFromCS() const { return m_recivXmlBuffer; }
    qint32 SizeXmlBufferFromCS() const { return m_sizeRecivXmlBuffer; }

private:
    QString m_host;
    int m_port;
    qint64 m_dwSendTimeout;
    qint64 m_dwReciveTimeout;
    components::Cancellation* m_cancellation;
    QByteArray m_recivXmlBuffer;
    qint32 m_sizeRecivXmlBuffer = 0;
};

} // namespace cryptoservice
