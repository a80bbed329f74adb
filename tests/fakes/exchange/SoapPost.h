#pragma once

// A SOAP request posted to the fake exchange as any SOAP client sends it, for the fake's own tests.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace fakeexchange {

struct PostAnswer {
    int status = 0;
    QByteArray body;
};

// One POST with the SOAPAction header (quoted); over HTTPS the server must chain to `ca`.
inline PostAnswer postSoap(const QUrl& url, const QByteArray& body, const QByteArray& soapAction,
    const QList<QSslCertificate>& ca = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!ca.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(ca);
        request.setSslConfiguration(tls);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + soapAction + '"');
    QNetworkReply* reply = manager.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        qFatal("the fake exchange did not answer");
    PostAnswer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->readAll() };
    reply->deleteLater();
    return answer;
}

} // namespace fakeexchange
