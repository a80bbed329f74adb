#include "components/idcard/IdCardPostRequestManager.h"

#include "components/common/NetworkExchange.h"
#include "components/idcard/IdCardError.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace idcard {
namespace {

QNetworkRequest makeRequest(const QString& url)
{
    QNetworkRequest request { QUrl(url) };
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

// Network failures below HTTP; the errors from 201 on are HTTP answers with an error status.
bool isBelowHttp(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

struct ExchangeResult {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    QByteArray body;
    bool overBound = false;
    bool cancelled = false;
};

// Runs the POST to its end on the exchange's network thread. The body is collected as it arrives
// and the exchange ends as soon as it grows past `bound`, whether announced or not.
ExchangeResult post(components::NetworkExchange& http, components::Cancellation* cancellation,
    const QString& url, const QByteArray& json, qint64 bound)
{
    ExchangeResult result;
    const bool finished = http.run(
        [&](QNetworkAccessManager& manager) {
            manager.setProxy(QNetworkProxy::NoProxy); // the reader service runs on this machine
            QNetworkReply* r = manager.post(makeRequest(url), json);
            auto overBound = [&result, r] {
                result.overBound = true;
                r->abort();
            };
            QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&result, r, bound, overBound] {
                const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
                if (!result.overBound && length.isValid() && length.toLongLong() > bound)
                    overBound();
            });
            QObject::connect(r, &QNetworkReply::readyRead, r, [&result, r, bound, overBound] {
                if (result.overBound)
                    return;
                result.body.append(r->readAll());
                if (result.body.size() > bound)
                    overBound();
            });
            QObject::connect(r, &QNetworkReply::finished, r, [&result, r] {
                if (!result.overBound)
                    result.body.append(r->readAll());
                result.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                result.error = r->error();
                result.errorString = r->errorString();
            });
            return r;
        },
        cancellation);
    result.cancelled = !finished;
    return result;
}

} // namespace

TIdCardPostRequestManager::TIdCardPostRequestManager(
    const QString& aIdCardReaderUrl, components::Cancellation* cancellation)
    : fIdCardReaderUrl(aIdCardReaderUrl)
    , m_cancellation(cancellation)
    , fHTTP(std::make_unique<components::NetworkExchange>())
{
}

TIdCardPostRequestManager::~TIdCardPostRequestManager() = default;

void TIdCardPostRequestManager::SendRequestAndReceiveResponse(const QString& aRequest, QByteArray& aResponse)
{
    aResponse.clear();
    // The call blocks until the user is done at the reader; on the user-interface thread that would
    // freeze the program.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        throw std::logic_error("The identity-card reader is called on the user-interface thread");

    const qsizetype colon = aRequest.indexOf(u':');
    if (colon >= 0)
        fObjJSON.insert(aRequest.left(colon), aRequest.mid(colon + 1));
    fsJSON = QJsonDocument(fObjJSON).toJson(QJsonDocument::Compact);

    const qint64 bound = platform::Settings::int64(platform::Setting::IdCardReplyBound);
    const ExchangeResult result = post(*fHTTP, m_cancellation, fIdCardReaderUrl, fsJSON, bound);
    if (result.cancelled)
        throw IdCardError(cancelledText());
    if (result.overBound)
        return; // no reply that could be read
    if (result.status == 0 || isBelowHttp(result.error))
        throw IdCardError(result.errorString);
    // Status 400 carries the service's own status in its body.
    if ((result.status >= 200 && result.status < 300) || result.status == 400)
        aResponse = result.body;
}

QString cancelledText()
{
    return QStringLiteral("The identity-card reader request was cancelled");
}

} // namespace idcard
