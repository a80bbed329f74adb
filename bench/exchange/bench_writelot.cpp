// 1,000 WriteLot calls of the bid-loading client to the fake exchange on loopback, against the same
// POSTs made with a bare QNetworkAccessManager: the cost of the SOAP layer (envelope writing, the
// channel's own thread, reading the answer) over the HTTP round trip alone. One run each; prints the
// ratio.
#include "LoaderCalls.h"

#include "bidloader/dorv_LoaderIntf.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

namespace {

constexpr int calls = 1000;

double clientMs(const QUrl& url)
{
    soap::SoapChannel channel;
    channel.setUrl(url);
    channel.setAfterReceive([](QByteArray& body) { InflateResponse(body); });
    Idorv_Loader loader(channel);
    const WriteLotArguments a = writeLotArguments();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        QString errorMes;
        QString strGZ;
        if (!loader.WriteLot(6, 0, 4, 1, a.dataArr, a.uslPostArr, a.cargoArr, a.sessionKey, errorMes, strGZ))
            qFatal("the fake exchange refused a lot: %s", qPrintable(errorMes));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double bareMs(const QUrl& url, const QByteArray& envelope)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"urn:dorv_LoaderIntf-Idorv_Loader#WriteLot\"");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        QNetworkReply* reply = manager.post(request, envelope);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
            qFatal("bare POST failed: %s", qPrintable(reply->errorString()));
        delete reply;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    fakeexchange::FakeExchange exchange(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("loader-test.json"))));
    exchange.start();
    const QUrl url = exchange.serviceUrl(QStringLiteral("Idorv_Loader"));

    const double bare = bareMs(url,
        fakeexchange::envelopeFixture(
            QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"), QStringLiteral("request")));
    const double client = clientMs(url);
    std::printf(
        "WriteLot x %d on loopback: client %.1f ms (%.3f ms/call), bare QNetworkAccessManager %.1f ms "
        "(%.3f ms/call), ratio %.2f\n",
        calls, client, client / calls, bare, bare / calls, client / bare);
    return 0;
}
