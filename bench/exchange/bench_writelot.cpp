// WriteLot calls of the bid-loading client to the fake exchange on loopback, against the floor: a
// libcurl handle kept across calls, posting the very bytes the client posts (its body and header
// lines, taken from the exchange's log of the client's first call) to the same server, on a new
// connection each time as the client sends a lot. The ratio is the cost of the SOAP layer (envelope
// writing, the channel, reading the answer) over the HTTP round trip alone. A second comparison
// prices the new connection itself: the same bare POST on a new connection against one on the kept
// connection. Both sides keep their objects across the rounds, as a running program does; after a
// warm-up they run interleaved, a block of calls each per round. Besides the wall time, the calling
// thread's own processor time is printed: it leaves out the exchange's threads.
#include "BenchCompare.h"

#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapEnvelopeReader.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <memory>

namespace {

constexpr int callsPerBlock = 50;
constexpr int rounds = 31; // 1,550 calls a side

size_t keepBody(char* data, size_t, size_t size, void* body)
{
    static_cast<QByteArray*>(body)->append(data, qsizetype(size));
    return size;
}

// One libcurl handle, kept across calls as the client keeps its own, posting one request's bytes on
// the kept connection or on a new one each time.
class BarePost {
public:
    BarePost(const QUrl& url, const testsupport::HttpRequest& sent, bool newConnection)
        : m_url(url.toEncoded())
        , m_body(sent.body)
    {
        for (const auto& [name, value] : sent.headers.fields()) {
            // libcurl writes these itself, as it does for the client.
            if (name.compare("Host", Qt::CaseInsensitive) == 0
                || name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                continue;
            m_lines.append(name + ": " + value);
        }
        m_lines.append("Expect:");
        for (const QByteArray& line : m_lines)
            m_headers = curl_slist_append(m_headers, line.constData());
        curl_easy_setopt(m_easy, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
        curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_body.constData());
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body.size()));
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, keepBody);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &m_answer);
        curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, long(newConnection));
    }
    ~BarePost()
    {
        curl_easy_cleanup(m_easy);
        curl_slist_free_all(m_headers);
    }
    BarePost(const BarePost&) = delete;
    BarePost& operator=(const BarePost&) = delete;

    void post()
    {
        m_answer.clear();
        long status = 0;
        if (curl_easy_perform(m_easy) != CURLE_OK
            || curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200
            || m_answer.isEmpty())
            qFatal("the bare POST failed (status %ld)", status);
    }

private:
    CURL* m_easy = curl_easy_init();
    QByteArray m_url;
    QByteArray m_body;
    QList<QByteArray> m_lines;
    curl_slist* m_headers = nullptr;
    QByteArray m_answer;
};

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
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    fakeexchange::FakeExchange exchange(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("loader-test.json"))));
    exchange.start();
    const QUrl url = exchange.serviceUrl(QStringLiteral("Idorv_Loader"));

    // The lot of the exchange's literal request.
    const soap::SoapMessage lot = soap::readEnvelope(fakeexchange::envelopeFixture(
        QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"), QStringLiteral("request")));
    const QStringList dataArr = lot.part(u"DataArr").toStringList();
    const QStringList uslPostArr = lot.part(u"usl_post_arr").toStringList();
    const QStringList cargoArr = lot.part(u"cargo_arr").toStringList();
    const QString sessionKey = lot.part(u"sSessionKey").toString();

    soap::SoapChannel channel;
    channel.setUrl(url);
    channel.setAfterReceive([](QByteArray& body) { InflateResponse(body); });
    Idorv_Loader loader(channel);
    auto writeLot = [&] {
        QString errorMes;
        QString strGZ;
        if (!loader.WriteLot(6, 0, 4, 1, dataArr, uslPostArr, cargoArr, sessionKey, errorMes, strGZ))
            qFatal("the fake exchange refused a lot: %s", qPrintable(errorMes));
    };
    writeLot();
    const testsupport::HttpRequest sent = exchange.requests().entries().last();
    BarePost bare(url, sent, true);
    BarePost bareKept(url, sent, false);

    std::vector<double> clientCpu;
    std::vector<double> bareCpu;
    const bench::Comparison c = bench::interleave(
        3, rounds, [&] { return timeBlock(clientCpu, writeLot); },
        [&] { return timeBlock(bareCpu, [&] { bare.post(); }); });
    bench::printRatioGoal("WriteLot calls", c, 1.2, "client, 50 calls", "bare libcurl, 50 calls");
    const bench::Comparison cpu { { clientCpu.begin() + 3, clientCpu.end() },
        { bareCpu.begin() + 3, bareCpu.end() } };
    bench::printRatioFigures(
        "WriteLot calls, calling thread's processor time", cpu, "client, 50 calls", "bare libcurl, 50 calls");

    std::vector<double> unused;
    const bench::Comparison connection = bench::interleave(
        3, rounds, [&] { return timeBlock(unused, [&] { bare.post(); }); },
        [&] { return timeBlock(unused, [&] { bareKept.post(); }); });
    bench::printRatioFigures("WriteLot, a new connection per call against the kept one", connection,
        "bare libcurl, new connection, 50 calls", "bare libcurl, kept connection, 50 calls");
    curl_global_cleanup();
    return 0;
}
