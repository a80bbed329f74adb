// WriteLot calls of the bid-loading client to the fake exchange on loopback, against the same POSTs
// made with a bare QNetworkAccessManager: the cost of the SOAP layer (envelope writing, the
// channel, reading the answer) over the HTTP round trip alone. Both sides keep their objects across
// the rounds, as a running program does; after a warm-up they run interleaved in blocks of calls.
#include "BenchCompare.h"

#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapEnvelopeReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

constexpr int callsPerBlock = 50;
constexpr int rounds = 20; // 1,000 calls a side

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    fakeexchange::FakeExchange exchange(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("loader-test.json"))));
    exchange.start();
    const QUrl url = exchange.serviceUrl(QStringLiteral("Idorv_Loader"));
    const QByteArray envelope = fakeexchange::envelopeFixture(
        QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"), QStringLiteral("request"));

    // The client sends the lot of the literal request, so both sides post the same bytes.
    const soap::SoapMessage lot = soap::readEnvelope(envelope);
    const QStringList dataArr = lot.part(u"DataArr").toStringList();
    const QStringList uslPostArr = lot.part(u"usl_post_arr").toStringList();
    const QStringList cargoArr = lot.part(u"cargo_arr").toStringList();
    const QString sessionKey = lot.part(u"sSessionKey").toString();

    soap::SoapChannel channel;
    channel.setUrl(url);
    channel.setAfterReceive([](QByteArray& body) { InflateResponse(body); });
    Idorv_Loader loader(channel);
    auto clientBlock = [&] {
        return bench::elapsedMs([&] {
            for (int i = 0; i < callsPerBlock; ++i) {
                QString errorMes;
                QString strGZ;
                if (!loader.WriteLot(6, 0, 4, 1, dataArr, uslPostArr, cargoArr, sessionKey, errorMes, strGZ))
                    qFatal("the fake exchange refused a lot: %s", qPrintable(errorMes));
            }
        });
    };

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"urn:dorv_LoaderIntf-Idorv_Loader#WriteLot\"");
    auto bareBlock = [&] {
        return bench::elapsedMs([&] {
            for (int i = 0; i < callsPerBlock; ++i) {
                QNetworkReply* reply = manager.post(request, envelope);
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                if (!reply->isFinished())
                    loop.exec();
                if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
                    qFatal("bare POST failed: %s", qPrintable(reply->errorString()));
                delete reply;
            }
        });
    };

    const bench::Comparison c = bench::interleave(2, rounds, clientBlock, bareBlock);
    bench::printRatioGoal("WriteLot calls", c, 1.2, "client, 50 calls", "bare POST, 50 calls");
    return 0;
}
