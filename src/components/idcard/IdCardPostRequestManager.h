#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace components {
class Cancellation;
class CancellableExchange;
} // namespace components

namespace idcard {

// One HTTP exchange with the identity-card reader service: a JSON object POSTed as UTF-8, its reply
// body read back. The call blocks its thread until the service answers, which includes the time
// the user spends at the reader, so it runs on a worker thread only (libcurl drives the exchange on
// that thread). A cancellation (the worker's) ends the exchange from any thread. The whole exchange
// is bounded by the setting IdCardDeadlineMs (deadlineText() when it passes); it always connects
// directly (the service runs on the user's machine).
class TIdCardPostRequestManager {
public:
    explicit TIdCardPostRequestManager(
        const QString& aIdCardReaderUrl, components::Cancellation* cancellation = nullptr);
    ~TIdCardPostRequestManager();
    TIdCardPostRequestManager(const TIdCardPostRequestManager&) = delete;
    TIdCardPostRequestManager& operator=(const TIdCardPostRequestManager&) = delete;

    // Adds the member "key: value" of aRequest (split at its first ":"; nothing without one) to the
    // request object and POSTs the object. aResponse is the reply body for a success status and for
    // status 400, whose body carries the service's status; it stays empty for any other HTTP status
    // and for a body larger than the IdCardReplyBound setting. A failure below HTTP (no
    // connection, a reset, a cut reply) raises IdCardError with the system's text of it (else the
    // network client's), and so does a cancelled exchange (cancelledText()).
    void SendRequestAndReceiveResponse(const QString& aRequest, QByteArray& aResponse);

    // The JSON text last sent.
    const QByteArray& sentJson() const { return fsJSON; }

private:
    QString fIdCardReaderUrl;
    std::unique_ptr<components::CancellableExchange> fHTTP;
    QJsonObject fObjJSON;
    QByteArray fsJSON;
};

// The failure of an exchange that ran past its deadline.
QString deadlineText();

// The failure of an exchange that its worker cancelled.
QString cancelledText();

} // namespace idcard
