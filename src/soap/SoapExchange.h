#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QUrl>

#include <atomic>

class QNetworkAccessManager;
class QSemaphore;

namespace soap {

// One HTTP POST of a SOAP channel, as handed to the channel's network thread.
struct ExchangeRequest {
    QUrl url;
    QByteArray soapAction;
    QByteArray body;
    QNetworkProxy proxy;
    QByteArray proxyAuthorization; // precomputed header value, or empty
    QList<QSslCertificate> caCertificates;
    int inactivityMs = 0;
    int deadlineMs = 0;
    qint64 responseBound = 0;
};

// What came back: the HTTP answer, or the network failure, and which of our limits stopped it.
struct ExchangeResult {
    enum class Stop { None, Inactivity, Deadline, Bound, Cancelled };

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    int httpStatus = 0;
    QString reasonPhrase;
    QByteArray body;
    Stop stop = Stop::None;
    bool requestSent = false;
    QList<QSslError> sslErrors;
};

// Lives on a channel's own thread and owns that thread's network access manager.
class ExchangeRunner : public QObject {
public:
    explicit ExchangeRunner(const std::atomic<bool>* aborted)
        : m_aborted(aborted)
    {
    }

    // Runs the exchange on this object's thread; fills `result` and releases `done` when it ends.
    // When the abort flag is already set, it ends at once as cancelled.
    void start(const ExchangeRequest& request, ExchangeResult* result, QSemaphore* done);
    // Ends the exchange in progress, if any, as cancelled (on this object's thread).
    void abortCurrent();

private:
    QNetworkAccessManager* manager();

    const std::atomic<bool>* m_aborted;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_current = nullptr;
    ExchangeResult* m_currentResult = nullptr;
};

} // namespace soap
