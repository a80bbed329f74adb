#include "soap/SoapExchange.h"

#include "platform/ProgramVersion.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace soap {
namespace {

QNetworkRequest makeRequest(const ExchangeRequest& in)
{
    QNetworkRequest request(in.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setHeader(
        QNetworkRequest::UserAgentHeader, "Harvella/" + platform::ProgramVersion::fileVersion().toLatin1());
    request.setRawHeader("SOAPAction", '"' + in.soapAction + '"');
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A plain-HTTP request through the proxy carries the credentials itself; a tunnel (HTTPS) carries
    // them on its CONNECT (see the proxy's raw header).
    if (!in.proxyAuthorization.isEmpty() && in.proxy.type() == QNetworkProxy::HttpProxy
        && in.url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        request.setRawHeader("Proxy-Authorization", in.proxyAuthorization);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!in.caCertificates.isEmpty())
        tls.addCaCertificates(in.caCertificates);
    request.setSslConfiguration(tls);
    return request;
}

QNetworkProxy proxyFor(const ExchangeRequest& in)
{
    QNetworkProxy proxy = in.proxy;
    if (!in.proxyAuthorization.isEmpty() && proxy.type() == QNetworkProxy::HttpProxy)
        proxy.setRawHeader("Proxy-Authorization", in.proxyAuthorization);
    return proxy;
}

} // namespace

QNetworkAccessManager* ExchangeRunner::manager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

void ExchangeRunner::abortCurrent()
{
    if (!m_current)
        return;
    if (m_currentResult->stop == ExchangeResult::Stop::None)
        m_currentResult->stop = ExchangeResult::Stop::Cancelled;
    m_current->abort();
}

void ExchangeRunner::start(const ExchangeRequest& in, ExchangeResult* out, QSemaphore* done)
{
    // An abort that came before this point is seen here; one that comes later finds m_current.
    if (m_aborted->load()) {
        out->stop = ExchangeResult::Stop::Cancelled;
        done->release();
        return;
    }
    manager()->setProxy(proxyFor(in));
    QNetworkReply* reply = manager()->post(makeRequest(in), in.body);
    m_current = reply;
    m_currentResult = out;

    // Both limits end the reply with "operation canceled"; the flag says which one fired.
    auto inactivity = new QTimer(reply);
    inactivity->setSingleShot(true);
    inactivity->setInterval(in.inactivityMs);
    auto deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    auto stop = [reply, out](ExchangeResult::Stop why) {
        if (out->stop == ExchangeResult::Stop::None)
            out->stop = why;
        reply->abort();
    };
    QObject::connect(inactivity, &QTimer::timeout, reply, [stop] { stop(ExchangeResult::Stop::Inactivity); });
    QObject::connect(deadline, &QTimer::timeout, reply, [stop] { stop(ExchangeResult::Stop::Deadline); });
    auto activity = [inactivity] { inactivity->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, inactivity, activity);
    QObject::connect(reply, &QNetworkReply::downloadProgress, inactivity, activity);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [out, activity] {
        out->requestSent = true;
        activity();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, out, bound = in.responseBound, stop] {
        if (out->stop != ExchangeResult::Stop::None)
            return;
        out->body.append(reply->readAll());
        if (out->body.size() > bound)
            stop(ExchangeResult::Stop::Bound);
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
        [out](const QList<QSslError>& errors) { out->sslErrors = errors; });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, out, done, inactivity, deadline] {
        // `out` belongs to the waiting caller and is gone once `done` is released: nothing of this
        // reply may touch it afterwards.
        inactivity->stop();
        deadline->stop();
        inactivity->disconnect();
        deadline->disconnect();
        reply->disconnect();
        m_current = nullptr;
        m_currentResult = nullptr;
        if (out->stop == ExchangeResult::Stop::None)
            out->body.append(reply->readAll());
        out->error = reply->error();
        out->errorString = reply->errorString();
        out->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out->reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        reply->deleteLater();
        done->release();
    });
    inactivity->start();
    deadline->start(in.deadlineMs);
}

} // namespace soap
