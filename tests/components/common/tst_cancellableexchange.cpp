#include "components/common/CancellableExchange.h"

#include "components/common/Cancellation.h"
#include "support/HttpServer.h"
#include "support/RawTcpServer.h"
#include "support/TestMain.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

using components::CancellableExchange;
using components::Cancellation;
using soap::ExchangeRequest;
using soap::ExchangeResult;
using testsupport::HttpReply;
using testsupport::HttpServer;
using testsupport::RawTcpServer;

namespace {

const QString path = QStringLiteral("/reader");

// A POST without any time limit: only a cancellation ends it early.
ExchangeRequest post(const QUrl& url)
{
    ExchangeRequest request;
    request.url = url;
    request.body = "{}";
    request.responseBound = 1024;
    return request;
}

// One exchange on a thread of its own, as a worker runs it.
class ExchangeThread {
public:
    ExchangeThread(Cancellation* cancellation, ExchangeRequest request)
        : m_exchange(cancellation)
        , m_thread(QThread::create([this, request] { m_result = m_exchange.run(request); }))
    {
        m_thread->start();
    }
    ~ExchangeThread() { m_thread->wait(); }

    bool finished() const { return m_thread->isFinished(); }
    const std::optional<ExchangeResult>& result() const { return m_result; }

private:
    CancellableExchange m_exchange;
    std::optional<ExchangeResult> m_result;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

// The worker's cancellation ends the exchange its thread blocks in, from the canceller's thread.
class TestCancellableExchange : public QObject {
    Q_OBJECT
private slots:
    // Whether connecting or waiting for the answer, the exchange ends at once as cancelled.
    void cancelEndsTheExchangeAtOnce_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("during the TLS handshake") << false;
        QTest::newRow("waiting for the answer") << true;
    }
    void cancelEndsTheExchangeAtOnce()
    {
        QFETCH(bool, connected);
        HttpServer server;
        server.setReply(path, HttpReply::neverAnswer());
        server.start();
        RawTcpServer silent;
        silent.start();
        const QUrl url = connected
            ? server.url(path)
            : QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(silent.port()).arg(path));

        Cancellation cancellation;
        ExchangeThread exchange(&cancellation, post(url));
        if (connected)
            QVERIFY(server.requests().waitForCount(1));
        else
            QVERIFY(silent.exchanges().waitForCount(1));
        QVERIFY(!exchange.finished());
        cancellation.cancel();
        QTRY_VERIFY(exchange.finished());
        QCOMPARE(int(exchange.result()->stop), int(ExchangeResult::Stop::Cancelled));
    }

    // A cancellation that came first ends the exchange before it connects.
    void cancelledBeforeTheExchange()
    {
        HttpServer server;
        server.setReply(path, HttpReply::ok("{}"));
        server.start();
        Cancellation cancellation;
        cancellation.cancel();
        CancellableExchange exchange(&cancellation);
        QCOMPARE(int(exchange.run(post(server.url(path))).stop), int(ExchangeResult::Stop::Cancelled));
        QCOMPARE(server.requests().count(), 0);
    }

    // Without a cancellation, and with one that was never used, the exchange runs to its end.
    void runsToItsEndUncancelled_data()
    {
        QTest::addColumn<bool>("withCancellation");
        QTest::newRow("no cancellation") << false;
        QTest::newRow("cancellation not used") << true;
    }
    void runsToItsEndUncancelled()
    {
        QFETCH(bool, withCancellation);
        HttpServer server;
        server.setReply(path, HttpReply::ok("{\"ok\":1}"));
        server.start();
        Cancellation cancellation;
        CancellableExchange exchange(withCancellation ? &cancellation : nullptr);
        for (int call = 0; call < 2; ++call) {
            const ExchangeResult result = exchange.run(post(server.url(path)));
            QCOMPARE(int(result.stop), int(ExchangeResult::Stop::None));
            QCOMPARE(result.httpStatus, 200);
            QCOMPARE(result.body, QByteArray("{\"ok\":1}"));
        }
    }
};

HV_TEST_MAIN(TestCancellableExchange)
#include "tst_cancellableexchange.moc"
