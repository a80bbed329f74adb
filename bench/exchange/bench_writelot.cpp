// WriteLot calls of the bid-loading client on loopback, against the floor: one reused libcurl handle
// posting the very bytes the client posts (its body and header lines, taken from the fake exchange's
// log of the client's first call) to the same server, on a new connection each time as the client
// sends a lot. The server answers both from a prepared reply (the fake exchange's answer to that
// first call) without reading what it is sent: the fake's checks belong to the tests, and here they
// would only add the same time to both sides. The ratios are the cost of the client's side of a call
// (envelope writing, the channel, reading the answer) over the HTTP round trip alone: in wall time,
// and in the calling thread's own processor time, which leaves out the server's thread and the waits
// for it. A last comparison prices the new connection itself against the kept one. Both sides keep
// their objects across the rounds, as a running program does; after a warm-up they run interleaved,
// a block of calls each per round.
#include "BarePost.h"
#include "BenchCompare.h"

#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapEnvelopeReader.h"
#include "support/HttpServer.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int callsPerBlock = 50;

// The wall time of a block of calls; the calling thread's processor time goes to `cpu`.
template<typename Call> double timeBlock(std::vector<double>& cpu, Call call)
{
    const bench::Timing t = bench::timed([&] {
        for (int i = 0; i < callsPerBlock; ++i)
            call();
    });
    cpu.push_back(t.cpuMs);
    return t.wallMs;
}

} // namespace

int main(int argc, char* argv[])
{
    // Interleaved rounds: 31 (1,550 calls a side), or as many as the first argument says (a
    // profiler's run takes a few).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    fakeexchange::FakeExchange exchange(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("loader-test.json"))));
    exchange.start();
    const QUrl fakeUrl = exchange.serviceUrl(QStringLiteral("Idorv_Loader"));

    // The lot of the exchange's literal request.
    const soap::SoapMessage lot = soap::readEnvelope(fakeexchange::envelopeFixture(
        QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"), QStringLiteral("request")));
    const QStringList dataArr = lot.part(u"DataArr").toStringList();
    const QStringList uslPostArr = lot.part(u"usl_post_arr").toStringList();
    const QStringList cargoArr = lot.part(u"cargo_arr").toStringList();
    const QString sessionKey = lot.part(u"sSessionKey").toString();

    soap::SoapChannel channel;
    channel.setUrl(fakeUrl);
    channel.setAfterReceive([](QByteArray& body) { InflateResponse(body); });
    Idorv_Loader loader(channel);
    auto writeLot = [&] {
        QString errorMes;
        QString strGZ;
        if (!loader.WriteLot(6, 0, 4, 1, dataArr, uslPostArr, cargoArr, sessionKey, errorMes, strGZ))
            qFatal("the lot was refused: %s", qPrintable(errorMes));
    };
    writeLot();
    const testsupport::HttpRequest sent = exchange.requests().entries().last();
    // The fake's answer to the client's call, which the prepared server gives to every post.
    bench::BarePost asked(fakeUrl, sent, false);
    asked.post();
    testsupport::HttpServer prepared;
    prepared.setReply(fakeUrl.path(), testsupport::HttpReply::ok(asked.answer(), "text/xml; charset=utf-8"));
    prepared.start();
    const QUrl url = prepared.url(fakeUrl.path());
    channel.setUrl(url);
    // A lot goes on a new connection of its own, so the floor opens one too.
    bench::BarePost bare(url, sent, true);
    bench::BarePost bareKept(url, sent, false);

    std::vector<double> clientCpu;
    std::vector<double> bareCpu;
    const bench::Comparison c = bench::interleave(
        3, rounds,
        [&] {
            prepared.requests().clear();
            return timeBlock(clientCpu, writeLot);
        },
        [&] {
            prepared.requests().clear();
            return timeBlock(bareCpu, [&] { bare.post(); });
        });
    bench::printRatioGoal("WriteLot calls, wall time", c, 1.2, "client, 50 calls", "bare libcurl, 50 calls");
    const bench::Comparison cpu { { clientCpu.begin() + 3, clientCpu.end() },
        { bareCpu.begin() + 3, bareCpu.end() } };
    bench::printRatioGoal("WriteLot calls, calling thread's processor time", cpu, 1.5, "client, 50 calls",
        "bare libcurl, 50 calls");

    std::vector<double> unused;
    const bench::Comparison connection = bench::interleave(
        3, rounds, [&] { return timeBlock(unused, [&] { bare.post(); }); },
        [&] { return timeBlock(unused, [&] { bareKept.post(); }); });
    bench::printRatioFigures("WriteLot, a new connection per call against the kept one", connection,
        "bare libcurl, new connection, 50 calls", "bare libcurl, kept connection, 50 calls");
    curl_global_cleanup();
    return 0;
}
