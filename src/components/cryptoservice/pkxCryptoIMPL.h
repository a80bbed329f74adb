#pragma once

#include "components/cryptoservice/pkxCryptoClassesVORN.h"

#include <QBuffer>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace components {
class Cancellation;
}

namespace cryptoservice {

class TRequestsCreatorForCS;

// Whole operations against the local crypto service: build the request, run one exchange, read
// the reply, convert Base64 where needed. Every operation empties AErrorMessage at entry and
// returns true, or false with the text set; nothing raises. Streams and records the operations
// fill are the caller's. Time-outs are in milliseconds and bound each send and receive call. A
// cancellation (the calling worker's) ends an exchange under way at once.
class TCryptoOperation {
public:
    TCryptoOperation(const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout,
        qint64 reciveTimeout, components::Cancellation* cancellation = nullptr);
    ~TCryptoOperation();
    TCryptoOperation(const TCryptoOperation&) = delete;
    TCryptoOperation& operator=(const TCryptoOperation&) = delete;

    // The certificates for signing.
    bool GetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage);

    // ASignature receives the signature in the text form the service gives (position 0).
    bool SignStream(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
        QBuffer& AContent, QBuffer& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage);
    bool SignFile(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
        const QString& AFileName, QBuffer& ASignature, TCertificateInfo& ACertificateInfo,
        QString& AErrorMessage);

    bool VerifySignature(QBuffer& AContent, QBuffer& ASignature, TVerifyInfo& AVerifyInfo,
        TCertificateInfo& ACertificateInfo, QString& AErrorMessage);

    // ASoap receives the decoded SOAP document at its position, which is left after it.
    bool EnvelopSubscriberStream(const QString& AIDCertificate, const QString& APassword,
        const QDateTime& ANow, QBuffer& ASubscriber, QBuffer& ASoap, QString& AErrorMessage);
    bool EnvelopSubscriberFile(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
        const QString& ASubscriberFileName, QBuffer& ASoap, QString& AErrorMessage);

    // AIap receives the decoded IAP at its position, which is left after it.
    bool CreateIAPFromStream(QBuffer& ASoap, QBuffer& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
        QString& AErrorMessage);
    bool CreateIAPFromFile(const QString& ASoapFileName, QBuffer& AIap, QString& ASignPublicKey,
        QString& ACrptPublicKey, QString& AErrorMessage);

private:
    // A fresh request for each exchange, so an instance can never send a mixed document.
    TRequestsCreatorForCS& newRequest();
    // Sends the request just built and hands the reply body to `read`.
    bool exchange(quint8 packageType, QString& AErrorMessage,
        const std::function<bool(const QByteArray& body, qint32 size)>& read);

    bool SignBase64Content(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
        const QString& content, QBuffer& ASignature, TCertificateInfo& ACertificateInfo,
        QString& AErrorMessage);
    bool EnvelopSubscriberBase64(const QString& AIDCertificate, const QString& APassword,
        const QDateTime& ANow, const QString& subscriber, QBuffer& soapBase64, QString& AErrorMessage);
    bool CreateIAPFromBase64(const QString& soap, QBuffer& iapBase64, QString& ASignPublicKey,
        QString& ACrptPublicKey, QString& AErrorMessage);

    bool envelopToSoap(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
        const QString& subscriber, QBuffer& ASoap, QString& AErrorMessage);
    bool createIapTo(const QString& soap, QBuffer& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
        QString& AErrorMessage);

    int m_portCS;
    QString m_hostCS;
    qint64 m_reciveTimeout;
    qint64 m_sendTimeout;
    components::Cancellation* m_cancellation; // the calling worker's, or none
    std::unique_ptr<TRequestsCreatorForCS> m_requestCreator;
};

// One call per operation for the signing core; each makes its own operation object and never
// raises. Host, port and time-outs (milliseconds) always come last.
bool CSGetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage,
    const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout, qint64 reciveTimeout,
    components::Cancellation* cancellation = nullptr);
bool CSSignStream(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
    QBuffer& AContent, QBuffer& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage,
    const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout, qint64 reciveTimeout,
    components::Cancellation* cancellation = nullptr);
bool CSVerifySignature(QBuffer& AContent, QBuffer& ASignature, TVerifyInfo& AVerifyInfo,
    TCertificateInfo& ACertificateInfo, QString& AErrorMessage, const QString& hostCriptoservise,
    int portCryptoservise, qint64 sendTimeout, qint64 reciveTimeout,
    components::Cancellation* cancellation = nullptr);
bool CSCreateIAPFromStream(QBuffer& ASoap, QBuffer& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
    QString& AErrorMessage, const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout,
    qint64 reciveTimeout, components::Cancellation* cancellation = nullptr);

} // namespace cryptoservice
