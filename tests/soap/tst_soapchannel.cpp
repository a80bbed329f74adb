/*
 * Runs SOAP calls over loopback connections and checks three things: what the call returns, which
 * error it raises, and what the server saw of it. A test usually builds a server with a prepared
 * reply and a channel pointed at it, makes the call, then inspects the server's record of
 * requests. Cases that need broken handshakes, certificates, a proxy or a second thread set up
 * their own servers. Time-outs and size bounds are process-wide settings, set before the call they
 * should affect and put back after each test. The test's thread is blocked during a call, so the
 * servers have to answer without its help.
 */
#include "soap/BlockingCallHook.h"
#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapError.h"

#include "SoapTestData.h"
#include "platform/Settings.h"
#include "support/HttpProxy.h"
#include "support/HttpServer.h"
#include "support/RawTcpServer.h"
#include "support/ServerConnection.h"
#include "support/TestMain.h"
#include "support/TestPki.h"
#include "support/XmlCompare.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>
#include <zlib.h>

// Lets QTest carry a HttpReply in a data column. The macro specialises a Qt template, so it has to
// stand at global scope, before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(testsupport::HttpReply)

using namespace soap;
using namespace testsupport;
using platform::Setting;
using platform::Settings;

namespace {

// Replies are registered under a path, so the server and the channel's URL must use this same one.
const QString path = QStringLiteral("/soap/Idorv_Loader");
// Serves as the reading call of these tests and is the default operation of callFails;
// changingOperation() is its counterpart.
const SoapOperation getNsiData2 = soaptest::loaderOperation(QStringLiteral("GetNsiData2"));
using soaptest::getNsiData2Parts;

// The Cyrillic default rows make a wrong decoding show up in the comparisons. The second part,
// sRezult, gives tests that only care whether a call succeeded a single short value to check.
QByteArray answer(const QStringList& rows = { QStringLiteral("Пшеница"), QStringLiteral("Рожь") })
{
    return writeResponse(getNsiData2,
        { { QStringLiteral("return"), SoapValue::fromStringList(rows) },
            { QStringLiteral("sRezult"), SoapValue::fromString(QStringLiteral("OK")) } });
}

// Produces a stream in zlib's own format, with its header and trailing checksum, as opposed to
// gzip or raw deflate.
QByteArray zlibCompressed(const QByteArray& plain)
{
    // compressBound gives the worst-case size, which may exceed the input, so compress2 cannot run
    // out of room here.
    QByteArray out(qsizetype(compressBound(uLong(plain.size()))), '\0');
    // Works both ways: compress2 reads the buffer's capacity from it and writes back the length it
    // used.
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
        uLong(plain.size()), Z_BEST_COMPRESSION);
    // Cuts off the unused zero bytes; left in place, they would be sent as part of the body.
    out.resize(qsizetype(size));
    return out;
}

// Gives the body the SOAP content type. Cases that need another type, such as an HTML error page,
// build their HttpReply directly.
HttpReply xmlReply(int status, const QByteArray& body)
{
    return HttpReply::withStatus(status, body, "text/xml; charset=utf-8");
}

// A loopback server answering the bid-loading path with `reply`, and a channel pointed at it.
struct ServedChannel {
    // Pass true for inflate when the reply may be compressed with zlib: the channel then runs
    // InflateResponse over the body before reading it. With false the body is read as it was
    // received.
    explicit ServedChannel(const HttpReply& reply, bool inflate = false)
    {
        server.setReply(path, reply);
        server.start();
        // Has to follow start(), because the URL contains the port the server listens on.
        channel.setUrl(server.url(path));
        if (inflate)
            channel.setAfterReceive([](QByteArray& body) { InflateResponse(body); });
    }

    // The server is declared first, so it is destroyed last and outlives the channel that talks to
    // it.
    HttpServer server;
    SoapChannel channel;
};

// A call that changes the exchange's data (it files a lot).
SoapOperation changingOperation()
{
    SoapOperation operation = soaptest::loaderOperation(QStringLiteral("WriteLot"));
    // This field is what marks the call as one that must not be repeated. The parts sent with it
    // are still those of getNsiData2, since callFails passes the same parts whatever the
    // operation.
    operation.effect = CallEffect::Changes;
    return operation;
}

// Makes one call and returns its SoapError, or nothing if the call succeeded. Only SoapError is
// caught; another exception type would leave the helper and fail the test.
std::optional<SoapError> callFails(SoapChannel& channel, const SoapOperation& operation = getNsiData2)
{
    try {
        channel.call(operation, getNsiData2Parts());
    } catch (const SoapError& e) {
        return e;
    }
    return std::nullopt;
}

// A macro and not a function, because QVERIFY2 and QCOMPARE return from the function they stand
// in: here that ends the test itself, and the failure is reported at the line of use. Each use
// makes one call with getNsiData2 and compares the whole message, not just its start.
#define EXPECT_SOAP_ERROR(channel, expectedKind, expectedStatus, expectedMessage)                            \
    do {                                                                                                     \
        const std::optional<SoapError> error_ = callFails(channel);                                          \
        QVERIFY2(error_.has_value(), "the call succeeded");                                                  \
        QCOMPARE(int(error_->kind()), int(expectedKind));                                                    \
        QCOMPARE(error_->httpStatus(), (expectedStatus));                                                    \
        QCOMPARE(error_->message(), QString(expectedMessage));                                               \
    } while (false)

// Where the exchange stands when another thread aborts it.
enum class AbortPoint { Connecting, Sending, Receiving };

// Counts the hook's calls and whether a call is still marked as blocking.
struct CountingHook : BlockingCallHook {
    // Plain counters are enough while the hook is told only of calls on the main thread, which
    // blockingCallHookIgnoresOtherThreads checks.
    void blockingCallStarted() override { ++started; }
    void blockingCallEnded() override { ++ended; }
    int started = 0;
    int ended = 0;
};

// Ties the global hook pointer to a scope, so a check that fails and returns early does not leave
// it pointing at a destroyed hook. Do not nest two of these: the destructor sets the pointer to
// null, not back to the earlier hook.
struct InstalledHook {
    InstalledHook() { setBlockingCallHook(&hook); }
    ~InstalledHook() { setBlockingCallHook(nullptr); }
    CountingHook hook;
};

} // namespace

// Placed after the unnamed namespace closes, since the macro needs global scope and the enum must
// already be declared.
Q_DECLARE_METATYPE(AbortPoint)

class TestSoapChannel : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after each test function and each data row, failed ones included, so a 300
    // ms time-out or a small bound does not carry over into the next case.
    void cleanup() { Settings::resetToDefaults(); }

    // Both sides of the wire: the request as the fixture spells it, the answer's parts as read.
    void callSendsRequestAndReadsAnswer()
    {
        ServedChannel served(xmlReply(200, answer()));
        SoapChannel& channel = served.channel;

        const SoapMessage response = channel.call(getNsiData2, getNsiData2Parts());
        QCOMPARE(response.returnValue().toStringList(), QStringList({ "Пшеница", "Рожь" }));
        QCOMPARE(response.part(u"sRezult").toString(), QStringLiteral("OK"));

        const HttpRequest request = served.server.requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        // The quotation marks are part of the header's value; they are not added by the test.
        QCOMPARE(request.headers.value("SOAPAction"),
            QByteArray("\"urn:dorv_LoaderIntf-Idorv_Loader#GetNsiData2\""));
        QCOMPARE(request.headers.value("User-Agent"), QByteArray("Harvella/1.0.28.0"));
        QVERIFY(!request.headers.contains("Proxy-Authorization"));
        // A server compresses only of its own accord (what it sends so is decoded all the same).
        QVERIFY(!request.headers.contains("Accept-Encoding"));
        // Compared as XML and not byte by byte, so the fixture's layout need not match the
        // writer's.
        HV_COMPARE_XML(request.body, soaptest::fixture(QStringLiteral("getnsidata2_request.xml")));
    }

    // The caller's thread waits on a semaphore: its own events do not run during the call.
    void callRunsNoEventLoopOnTheCallingThread()
    {
        // The delay keeps the call waiting well past the moment the zero-length timer falls due.
        // An event loop run inside the call would have the time to fire it.
        ServedChannel served(xmlReply(200, answer()).delayed(100));
        SoapChannel& channel = served.channel;
        bool timerRan = false;
        QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
        channel.call(getNsiData2, getNsiData2Parts());
        QVERIFY(!timerRan);
        // Running the event loop now must fire the timer, which shows that it was pending during
        // the call and not lost.
        QTRY_VERIFY(timerRan);
    }

    // A worker owns its channel on its own thread, which has no event loop of its own.
    void callFromAWorkerThread()
    {
        HttpServer server;
        server.setReply(path, xmlReply(200, answer({ QStringLiteral("x") })));
        server.start();
        QStringList rows;
        // The channel is created inside the lambda so that it belongs to the worker's thread. The
        // rows are written there and read here only after wait() has returned, so they need no
        // lock.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            SoapChannel channel;
            channel.setUrl(server.url(path));
            rows = channel.call(getNsiData2, getNsiData2Parts()).returnValue().toStringList();
        }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QCOMPARE(rows, QStringList({ "x" }));
    }

    // These rows share one after-receive step, so the step must also leave an uncompressed answer
    // readable.
    void responsesAreInflated_data()
    {
        QTest::addColumn<HttpReply>("reply");
        const QByteArray plain = answer();
        QTest::newRow("plain") << xmlReply(200, plain);
        QTest::newRow("compressed") << xmlReply(200, zlibCompressed(plain));
        // Chunk borders fall inside the compressed stream, so the step has to be given the joined
        // body and not single pieces.
        QTest::newRow("compressed and chunked") << xmlReply(200, zlibCompressed(plain)).chunked(7);
        // The three bytes are the UTF-8 byte-order mark, which must not be taken for the start of
        // something other than XML.
        QTest::newRow("byte-order mark") << xmlReply(200, "\xEF\xBB\xBF" + plain);
    }
    void responsesAreInflated()
    {
        QFETCH(HttpReply, reply);
        ServedChannel served(reply, true);
        SoapChannel& channel = served.channel;
        QCOMPARE(channel.call(getNsiData2, getNsiData2Parts()).returnValue().toStringList(),
            QStringList({ "Пшеница", "Рожь" }));
    }

    // The expected status is the HTTP status when the answer arrived as framed, and 0 in the rows
    // where the connection broke first. Kind travels as an int, which QTest can carry without a
    // metatype declaration.
    void failuresEndInTheirError_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        using K = SoapError::Kind;
        const QByteArray fault
            = writeFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Сессия закрыта"),
                { QStringLiteral("urn:LoginClasses"), QStringLiteral("ELoginException") },
                QStringLiteral("Сессия закрыта"));
        // This row and the next differ only in status: a fault is recognised by its body, so it
        // wins over both 500 and 200.
        QTest::newRow("fault with 500") << xmlReply(500, fault) << int(K::Fault) << 500 << "Сессия закрыта";
        QTest::newRow("fault with 200") << xmlReply(200, fault) << int(K::Fault) << 200 << "Сессия закрыта";
        QTest::newRow("compressed fault")
            << xmlReply(500, zlibCompressed(fault)) << int(K::Fault) << 500 << "Сессия закрыта";
        // The body is HTML, which the inflating step cannot decode. The HTTP error must win over
        // that failure, with the status's reason phrase as its message.
        const QList<int> statuses { 400, 401, 403, 404, 407, 408, 500, 502, 503, 418 };
        for (int status : statuses)
            QTest::addRow("status %d", status)
                << HttpReply::withStatus(status, "<html>error</html>", "text/html") << int(K::Http) << status
                << QString::fromLatin1(reasonPhrase(status));
        // Compare with the later row whose body is also plain text but whose status is 200: there
        // the decoding error is reported, here the status is.
        QTest::newRow("status with a body that is neither xml nor zlib") << HttpReply::withStatus(
            502, "Bad gateway", "text/plain") << int(K::Http) << 502 << "Bad Gateway";
        QTest::newRow("redirect not followed")
            << HttpReply::redirect(302, "/elsewhere") << int(K::Http) << 302 << "Found";
        // A zlib stream ends in a 4-byte checksum, so dropping 9 bytes also removes 5 bytes of
        // compressed data. Inflating runs out of input, and the message is zlib's own text for
        // that.
        QTest::newRow("compressed body cut short") << xmlReply(200, zlibCompressed(answer()).chopped(9))
                                                   << int(K::Response) << 200 << "buffer error";
        // The first two bytes of a zlib stream, read as a big-endian number, must be a multiple of
        // 31. "Se" gives 83 * 256 + 101 = 21349, which leaves 21, hence zlib's message.
        QTest::newRow("body neither xml nor zlib") << HttpReply::ok("Service ready", "text/plain")
                                                   << int(K::Response) << 200 << "incorrect header check";
        QTest::newRow("malformed body")
            << xmlReply(200, "<SOAP-ENV:Envelope><Body>") << int(K::Response) << 200
            << "The response could not be read: Namespace prefix 'SOAP-ENV' not declared (line 1, column 1)";
        // With no declared length the closing of the connection is the normal end of the body. The
        // transport sees nothing wrong, and it is the XML reader that finds the document
        // incomplete.
        QTest::newRow("truncated body, close-delimited")
            << xmlReply(200, answer()).untilClose().truncatedAfter(200) << int(K::Response) << 200
            << "The response could not be read: Premature end of document. (line 2, column 162)";
        // The same cut at 200 bytes, but the declared length exposes it: the transport reports a
        // broken connection and the partial XML is not read.
        QTest::newRow("truncated body with its length")
            << xmlReply(200, answer()).truncatedAfter(200) << int(K::Reset) << 0 << transportText::reset;
        QTest::newRow("reset in the body")
            << xmlReply(200, answer()).resetAfter(200) << int(K::Reset) << 0 << transportText::reset;
        QTest::newRow("closed without answer")
            << HttpReply::closeWithoutAnswer() << int(K::Reset) << 0 << transportText::reset;
        QTest::newRow("reset without answer")
            << HttpReply::resetWithoutAnswer() << int(K::Reset) << 0 << transportText::reset;
    }
    void failuresEndInTheirError()
    {
        QFETCH(HttpReply, reply);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        ServedChannel served(reply, true);
        // A good answer waits at the redirect's target, so a channel that followed the redirect
        // would succeed and fail the test.
        served.server.setReply(QStringLiteral("/elsewhere"), xmlReply(200, answer()));
        // Fault rows make a second call after this one to read the exception class. That works
        // because a reply set with setReply stays in place for later requests.
        EXPECT_SOAP_ERROR(served.channel, kind, status, message);
        // A fault names its remotable exception class.
        if (kind == int(SoapError::Kind::Fault))
            QCOMPARE(callFails(served.channel)->detailClass(), QStringLiteral("ELoginException"));
    }

    // A call that changes the server goes on a connection of its own and is never sent again by the
    // transport. Once it went out whole, an answer that never comes leaves its outcome unknown. The
    // server answers every later request, so a second sending would have succeeded.
    void changingCallIsSentOnce_data()
    {
        QTest::addColumn<HttpReply>("lost");
        QTest::addColumn<bool>("keptAlive");
        QTest::addColumn<int>("kind");
        using K = SoapError::Kind;
        // Each of the four lost answers is tried on a new and on a kept-alive connection, which
        // makes eight rows.
        const struct {
            const char* name;
            HttpReply reply;
            K kind;
        } answers[] = {
            { "closed without answer", HttpReply::closeWithoutAnswer(), K::Reset },
            { "reset without answer", HttpReply::resetWithoutAnswer(), K::Reset },
            { "answer cut short", xmlReply(200, answer()).truncatedAfter(100), K::Reset },
            { "no answer in time", HttpReply::neverAnswer(), K::Timeout },
        };
        for (const auto& each : answers) {
            QTest::addRow("%s, new connection", each.name) << each.reply << false << int(each.kind);
            QTest::addRow("%s, kept-alive connection", each.name) << each.reply << true << int(each.kind);
        }
    }
    void changingCallIsSentOnce()
    {
        QFETCH(HttpReply, lost);
        QFETCH(bool, keptAlive);
        QFETCH(int, kind);
        // Bounds the wait in the rows where the server never answers; those must end as Timeout,
        // the others as Reset.
        Settings::set(Setting::SoapTimeoutMs, 500);
        ServedChannel served(xmlReply(200, answer()));
        // A reading call first leaves an open connection behind, which the changing call could be
        // tempted to reuse.
        if (keptAlive)
            served.channel.call(getNsiData2, getNsiData2Parts());
        // Queued only after the reading call, which would otherwise use it up. It serves one
        // request, and then the standing good reply applies again.
        served.server.enqueueReply(lost);

        const std::optional<SoapError> error = callFails(served.channel, changingOperation());
        QVERIFY2(error.has_value(), "the call succeeded: it was sent again");
        QCOMPARE(int(error->kind()), kind);
        // The flag tells the caller that the server may have acted, so the change must be looked
        // up and not simply repeated.
        QVERIFY(error->outcomeUnknown());
        const QList<HttpRequest> requests = served.server.requests().entries();
        // The kept-alive rows count the reading call too: 1 + 1 = 2. A repeated sending would make
        // it 3, or 2 on a new connection.
        QCOMPARE(requests.size(), keptAlive ? 2 : 1);
        QVERIFY(requests.last().headers.value("SOAPAction").endsWith("#WriteLot\""));
        // Index 0 means the request was the first on its connection, so the one left open by the
        // reading call was not reused.
        QCOMPARE(requests.last().indexOnConnection, 0);
    }

    // Reading calls go on the kept connection; when it dies unanswered the transport's own second
    // sending, on a new connection, still serves them.
    void readingCallKeepsItsConnection()
    {
        ServedChannel served(xmlReply(200, answer()));
        served.channel.call(getNsiData2, getNsiData2Parts());
        served.channel.call(getNsiData2, getNsiData2Parts());
        // Hits only the first sending of the third call; the repeat gets the standing reply.
        served.server.enqueueReply(HttpReply::closeWithoutAnswer());
        QCOMPARE(served.channel.call(getNsiData2, getNsiData2Parts()).part(u"sRezult").toString(),
            QStringLiteral("OK"));
        const QList<HttpRequest> requests = served.server.requests().entries();
        // Three calls give four requests: one each for the first two, and two for the third, whose
        // first sending was closed unanswered.
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests.at(1).connection, requests.at(0).connection);
        QCOMPARE(requests.at(2).connection, requests.at(0).connection);
        QVERIFY(requests.at(3).connection != requests.at(0).connection);
    }

    // Failures before the request went out whole leave nothing unknown: the server cannot have acted.
    void changingCallFailingBeforeItWentOut_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nobody listening") << false;
        QTest::newRow("reset during the secure handshake") << true;
    }
    // The https address matters: the request may go out only once the handshake is complete. Over
    // plain http the server could already have received it when the reset came.
    void changingCallFailingBeforeItWentOut()
    {
        QFETCH(bool, listening);
        RawTcpServer raw;
        // Resets as soon as the client's first handshake bytes arrive.
        raw.setHandler([](ServerConnection& connection) { connection.reset(); });
        raw.start();
        SoapChannel channel;
        const quint16 port = listening ? raw.port() : closedPort();
        channel.setUrl(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
        const std::optional<SoapError> error = callFails(channel, changingOperation());
        QVERIFY2(error.has_value(), "the call succeeded");
        QVERIFY(!error->outcomeUnknown());
        // The raw server runs in both rows. A count of 1 shows that the reset really took place,
        // and 0 that the other row never reached this server.
        QCOMPARE(raw.exchanges().count(), listening ? 1 : 0);
    }

    void zlibBombStopsAtTheBound()
    {
        // This bound applies to the inflated size. The 32 MiB of spaces shrink to a few tens of
        // kilobytes, so the body as sent stays small; the answer arrives whole and the error keeps
        // status 200.
        Settings::set(Setting::InflateBound, 1024 * 1024);
        ServedChannel served(xmlReply(200, zlibCompressed(QByteArray(32 * 1024 * 1024, ' '))), true);
        SoapChannel& channel = served.channel;
        EXPECT_SOAP_ERROR(channel, SoapError::Kind::Response, 200,
            "The inflated response exceeds the limit of 1048576 bytes");
    }

    void oversizedBodyStopsAtTheBound()
    {
        // This bound applies to the bytes received. The chunked reply declares no total length, so
        // the excess over 65536 shows only while reading; the call is cut off there and the error
        // has status 0, unlike the case above.
        Settings::set(Setting::SoapResponseBound, 65536);
        ServedChannel served(xmlReply(200, QByteArray(200000, ' ')).chunked(4096));
        SoapChannel& channel = served.channel;
        EXPECT_SOAP_ERROR(
            channel, SoapError::Kind::Response, 0, "The response exceeds the limit of 65536 bytes");
    }

    // Nobody listens, at the server's address or at the proxy's: the same connect failure.
    void refusedConnection_data()
    {
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("server") << false;
        QTest::newRow("proxy") << true;
    }
    void refusedConnection()
    {
        QFETCH(bool, throughProxy);
        // Starting and stopping a server yields a port that was free a moment ago and on which
        // nobody listens now.
        HttpServer closed;
        closed.start();
        const quint16 port = closed.port();
        closed.stop();
        // In the proxy row this server is up and would answer. A channel that fell back to a
        // direct connection would therefore succeed and fail the test.
        ServedChannel served(xmlReply(200, answer()));
        if (throughProxy)
            served.channel.setProxy({ QStringLiteral("127.0.0.1:%1").arg(port), {}, {} });
        else
            served.channel.setUrl(closed.url(path));
        EXPECT_SOAP_ERROR(served.channel, SoapError::Kind::Connect, 0, transportText::connect);
    }

    void inactivityTimeOut()
    {
        // The server takes the request and stays silent, so it is the lack of activity that ends
        // the call, as Timeout and not as Connect.
        Settings::set(Setting::SoapTimeoutMs, 300);
        ServedChannel served(HttpReply::neverAnswer());
        SoapChannel& channel = served.channel;
        EXPECT_SOAP_ERROR(channel, SoapError::Kind::Timeout, 0, transportText::timeout);
    }

    // Bytes that keep coming hold off the inactivity time-out but not the total deadline.
    void drippingServer()
    {
        ServedChannel served(xmlReply(200, answer()).drip(64, 20));
        SoapChannel& channel = served.channel;
        // Set after the channel was built, and the deadline below is set between two calls on it:
        // the channel has to take up the settings current at each call.
        Settings::set(Setting::SoapTimeoutMs, 400);
        QCOMPARE(
            channel.call(getNsiData2, getNsiData2Parts()).part(u"sRezult").toString(), QStringLiteral("OK"));

        // The smaller step stretches the same answer so far that it cannot finish within the
        // deadline, while the gaps between bytes stay below the 400 ms inactivity limit still in
        // force.
        served.server.setReply(path, xmlReply(200, answer()).drip(1, 20));
        Settings::set(Setting::SoapDeadlineMs, 500);
        EXPECT_SOAP_ERROR(channel, SoapError::Kind::Timeout, 0, transportText::timeout);
    }

    // A peer that accepts the connection but never completes the TLS handshake: a connect time-out.
    void handshakeThatNeverEnds()
    {
        // Without a handler the server accepts the connection and says nothing.
        RawTcpServer silent;
        silent.start();
        Settings::set(Setting::SoapTimeoutMs, 300);
        SoapChannel channel;
        channel.setUrl(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(silent.port()).arg(path)));
        EXPECT_SOAP_ERROR(channel, SoapError::Kind::Connect, 0, transportText::connect);
    }

    // The server's certificate is checked against the trusted authorities; a failure is never ignored.
    void tlsChecksTheCertificate_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("issued by the trusted test CA") << true;
        QTest::newRow("issued by another CA") << false;
    }
    void tlsChecksTheCertificate()
    {
        QFETCH(bool, trusted);
        const TestCa ca;
        HttpServer server;
        server.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        server.setReply(path, xmlReply(200, answer()));
        server.start();
        SoapChannel channel;
        channel.setUrl(server.url(path));
        // The server's certificate comes from ca in both rows. The second row hands the channel a
        // different authority, so the chain cannot be completed.
        channel.addCaCertificates((trusted ? ca : TestCa(QStringLiteral("Other CA"))).certificate().pem());
        if (trusted) {
            QCOMPARE(channel.call(getNsiData2, getNsiData2Parts()).part(u"sRezult").toString(),
                QStringLiteral("OK"));
            return;
        }
        const std::optional<SoapError> error = callFails(channel);
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), SoapError::Kind::Tls);
        QCOMPARE(error->httpStatus(), 0);
        QVERIFY2(error->message().startsWith(QLatin1String(transportText::tlsPrefix)),
            qPrintable(error->message()));
        // Only this fragment is checked, since the wording around it comes from the TLS library.
        QVERIFY2(
            error->message().contains(QLatin1String("issuer certificate")), qPrintable(error->message()));
        // The handshake failed first, so no request, and nothing it carries, reached the server.
        QCOMPARE(server.requests().count(), 0);
    }

    void authenticatingProxy_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");

        const QString user = QStringLiteral("Брокер");
        // Basic authentication joins user and password with a colon and splits them at the first
        // one. Split at the last, this pair would give the password "1" and a user that contains
        // the rest.
        const QString password = QStringLiteral("пароль:1");
        QTest::newRow("http, right") << false << user << password << true;
        QTest::newRow("http, wrong") << false << user << QStringLiteral("пароль:2") << false;
        QTest::newRow("http, none") << false << QString() << QString() << false;
        QTest::newRow("https tunnel, right") << true << user << password << true;
        // Here the user is wrong and the password right; the plain http row tests it the other way
        // round.
        QTest::newRow("https tunnel, wrong") << true << QStringLiteral("Broker") << password << false;
    }
    void authenticatingProxy()
    {
        QFETCH(bool, tls);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);

        const TestCa ca;
        HttpServer server;
        if (tls)
            server.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
        server.setReply(path, xmlReply(200, answer()));
        server.start();
        HttpProxy proxy(QStringLiteral("Брокер"), QStringLiteral("пароль:1"));
        proxy.start();

        SoapChannel channel;
        channel.setUrl(server.url(path));
        // Needed only for the tunnel rows, where the channel checks the server's certificate
        // through the proxy; the http rows make no use of it.
        channel.addCaCertificates(ca.certificate().pem());
        channel.setProxy({ QStringLiteral("127.0.0.1:%1").arg(proxy.port()), user, password });
        if (accepted) {
            QCOMPARE(channel.call(getNsiData2, getNsiData2Parts()).part(u"sRezult").toString(),
                QStringLiteral("OK"));
            // The credentials are meant for the proxy, so they must not travel on to the server in
            // the request or through the tunnel.
            QVERIFY(!server.requests().last().headers.contains("Proxy-Authorization"));
        } else {
            // Qt gives a refused CONNECT no status of its own: the channel still reports 407.
            const std::optional<SoapError> error = callFails(channel);
            QVERIFY(error.has_value());
            QCOMPARE(error->kind(), SoapError::Kind::Http);
            QCOMPARE(error->httpStatus(), 407);
        }
        // Only the last visit is examined, so an earlier attempt without credentials would not
        // disturb the checks.
        const ProxyVisit visit = proxy.visits().last();
        // A tunnel shows the proxy nothing but CONNECT, while a plain http request passes through
        // it as the POST itself.
        QCOMPARE(visit.method, tls ? QByteArray("CONNECT") : QByteArray("POST"));
        QCOMPARE(visit.user, user);
        QCOMPARE(visit.authorised, accepted);
    }

    // Another thread aborts the call wherever it stands; it ends at once as cancelled, long before
    // the time-outs (set far away) could end it.
    void abortEndsTheCallInProgress_data()
    {
        QTest::addColumn<AbortPoint>("point");
        QTest::newRow("while connecting (TLS handshake unanswered)") << AbortPoint::Connecting;
        QTest::newRow("while sending (peer stopped reading)") << AbortPoint::Sending;
        QTest::newRow("while receiving (request read, no answer)") << AbortPoint::Receiving;
    }
    void abortEndsTheCallInProgress()
    {
        QFETCH(AbortPoint, point);
        // Far longer than the 30 s allowed for reaching the abort point, so a time-out cannot be
        // what ends the call.
        Settings::set(Setting::SoapTimeoutMs, 60000);
        Settings::set(Setting::SoapDeadlineMs, 120000);
        RawTcpServer raw;
        HttpServer http;
        SoapChannel channel;
        QList<SoapPart> parts = getNsiData2Parts();
        // Blocks until the exchange stands at the wanted point and returns false if it never gets
        // there. It runs on the aborting thread, as this one is busy with the call.
        std::function<bool()> reached;
        if (point == AbortPoint::Receiving) {
            http.setReply(path, HttpReply::neverAnswer());
            http.start();
            channel.setUrl(http.url(path));
            reached = [&http] { return http.requests().waitForCount(1, 30000); };
        } else {
            // Large enough that the socket buffers of both ends cannot swallow the request while
            // the peer is not reading.
            const qsizetype requestSize = 16 * 1024 * 1024;
            if (point == AbortPoint::Sending) {
                // After the first bytes the peer reads no more, so the request cannot all go out.
                raw.setHandler([](ServerConnection& connection) {
                    // Stops the server's own handling of the socket, so nothing drains it any
                    // more.
                    QObject::disconnect(connection.socket(), nullptr, &connection, nullptr);
                    // Qt would otherwise go on reading into an unlimited buffer. With a limit of 1
                    // byte the system's buffers fill up and the sender stalls.
                    connection.socket()->setReadBufferSize(1);
                });
                parts.last().value = SoapValue::fromString(QString(requestSize, u'x'));
            }
            raw.start();
            const QString scheme
                = point == AbortPoint::Connecting ? QStringLiteral("https") : QStringLiteral("http");
            channel.setUrl(QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(raw.port()).arg(path)));
            reached = [&raw, point, requestSize] {
                return raw.exchanges().waitFor(
                    [point, requestSize](const QList<RawExchange>& seen) {
                        // Comes before the calls to first(), which need a non-empty list.
                        if (seen.isEmpty())
                            return false;
                        // For the handshake case an accepted connection is enough. For sending,
                        // some bytes must have arrived but fewer than the 16 MiB of the one value;
                        // the envelope adds to that, so the request is certainly not out whole.
                        return point == AbortPoint::Connecting
                            || (!seen.first().received.isEmpty()
                                && seen.first().received.size() < requestSize);
                    },
                    30000);
            };
        }
        bool wasReached = false;
        std::unique_ptr<QThread> aborter(QThread::create([&] {
            wasReached = reached();
            // Called even when the wait failed, so the call below still ends soon, and wasReached
            // then reports the real cause.
            channel.abort();
        }));
        aborter->start();
        std::optional<SoapError> error;
        try {
            // Called directly because callFails would send the standard parts and not the enlarged
            // ones.
            channel.call(getNsiData2, parts);
        } catch (const SoapError& e) {
            error = e;
        }
        // Joining the thread comes first: wasReached may be read only after it has ended, and the
        // channel must outlive its call to abort().
        QVERIFY(aborter->wait(10000));
        QVERIFY(wasReached);
        QVERIFY2(error.has_value(), "the call succeeded");
        QCOMPARE(error->kind(), SoapError::Kind::Cancelled);
        QCOMPARE(error->httpStatus(), 0);
        QCOMPARE(error->message(), QLatin1String(transportText::cancelled));
    }

    // An abort that comes before the call (a cancel racing with its start) is not lost; the channel
    // stays aborted until it is reset.
    void abortBeforeTheCall()
    {
        ServedChannel served(xmlReply(200, answer()));
        SoapChannel& channel = served.channel;
        channel.abort();
        QVERIFY(channel.isAborted());
        EXPECT_SOAP_ERROR(channel, SoapError::Kind::Cancelled, 0, transportText::cancelled);
        // The second try shows that a cancelled call does not use up the abort.
        EXPECT_SOAP_ERROR(channel, SoapError::Kind::Cancelled, 0, transportText::cancelled);
        // The cancelled calls must end before anything is sent.
        QCOMPARE(served.server.requests().count(), 0);

        channel.resetAbort();
        QVERIFY(!channel.isAborted());
        QCOMPARE(
            channel.call(getNsiData2, getNsiData2Parts()).part(u"sRezult").toString(), QStringLiteral("OK"));
    }

    // The hook brackets each call made on the main thread, on every way out of it.
    void blockingCallHookBracketsMainThreadCalls_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<bool>("throwingStep");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("success") << xmlReply(200, answer()) << false << true;
        QTest::newRow("HTTP error") << HttpReply::withStatus(503) << false << false;
        QTest::newRow("transport error") << HttpReply::resetWithoutAnswer() << false << false;
        // The step throws a std::runtime_error, yet callFails catches only SoapError, so the row
        // also requires the channel to turn the one into the other.
        QTest::newRow("exception in the after-receive step") << xmlReply(200, answer()) << true << false;
    }
    void blockingCallHookBracketsMainThreadCalls()
    {
        QFETCH(HttpReply, reply);
        QFETCH(bool, throwingStep);
        QFETCH(bool, succeeds);
        ServedChannel served(reply);
        InstalledHook installed;
        // Stays at -1 if the step never runs, which tells that apart from a step that ran with no
        // call open (0).
        int startedDuringStep = -1;
        served.channel.setAfterReceive([&](QByteArray&) {
            // Starts minus ends is the number of calls open at this moment: 1 - 0 = 1 inside the
            // single call.
            startedDuringStep = installed.hook.started - installed.hook.ended;
            if (throwingStep)
                throw std::runtime_error("step failed");
        });
        QCOMPARE(!callFails(served.channel).has_value(), succeeds);
        QCOMPARE(installed.hook.started, 1);
        QCOMPARE(installed.hook.ended, 1);
        // A reply that breaks the connection brings no body for the step to run on, so the value
        // is checked only for real answers.
        if (reply.kind == HttpReply::Kind::Answer)
            QCOMPARE(startedDuringStep, 1); // the hook was open while the call ran
    }

    // A worker's call blocks no user interface: the hook is not told.
    void blockingCallHookIgnoresOtherThreads()
    {
        HttpServer server;
        server.setReply(path, xmlReply(200, answer()));
        server.start();
        InstalledHook installed;
        std::unique_ptr<QThread> worker(QThread::create([&server] {
            SoapChannel channel;
            channel.setUrl(server.url(path));
            channel.call(getNsiData2, getNsiData2Parts());
        }));
        worker->start();
        QVERIFY(worker->wait(10000));
        // Shows that the call really took place; without it the zero counts below would prove
        // nothing.
        QCOMPARE(server.requests().count(), 1);
        QCOMPARE(installed.hook.started, 0);
        QCOMPARE(installed.hook.ended, 0);
    }

    // The proxy is decided once per channel (the system's configuration is not asked on every call)
    // and again when the channel's proxy settings or address change.
    void proxyDecidedOncePerSettings()
    {
        ServedChannel served(xmlReply(200, answer()));
        SoapChannel& channel = served.channel;
        HttpProxy proxy(QStringLiteral("u"), QStringLiteral("p"));
        proxy.start();
        channel.setProxy({ {}, QStringLiteral("u"), QStringLiteral("p") }); // empty: the system's proxy
        // The variable belongs to the whole process, so the guard below puts its value back on any
        // way out, a failed comparison included.
        const QByteArray saved = qgetenv("http_proxy");
        const auto restore = qScopeGuard([&saved] { qputenv("http_proxy", saved); });
        // Qt reads the system's proxy from this variable on Unix, so setting it stands in for a
        // configured system proxy.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
        channel.call(getNsiData2, getNsiData2Parts());
        QCOMPARE(proxy.visits().count(), 1);

        // Emptying the variable would now mean a direct connection, but the next call must still
        // visit the proxy.
        qputenv("http_proxy", QByteArray());
        channel.call(getNsiData2, getNsiData2Parts());
        QCOMPARE(proxy.visits().count(), 2); // the decision stands

        // The same values as before: setting them at all is enough to have the proxy decided anew.
        channel.setProxy({ {}, QStringLiteral("u"), QStringLiteral("p") });
        channel.call(getNsiData2, getNsiData2Parts());
        QCOMPARE(proxy.visits().count(), 2); // decided again: now direct
        // Two calls came through the proxy and one directly, and each reached the server.
        QCOMPARE(served.server.requests().count(), 3);
    }

    // The proxy credentials go to a proxy only, never to the server itself.
    void noProxyCredentialsWithoutAProxy()
    {
        ServedChannel served(xmlReply(200, answer()));
        SoapChannel& channel = served.channel;
        // The entry names a proxy for https only, while the server's address is http, so the call
        // goes direct. Were the proxy used by mistake, the call would go to port 1 and not to the
        // server.
        channel.setProxy(
            { QStringLiteral("https=127.0.0.1:1"), QStringLiteral("user"), QStringLiteral("secret") });
        channel.call(getNsiData2, getNsiData2Parts());
        QVERIFY(!served.server.requests().last().headers.contains("Proxy-Authorization"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included after
// it; otherwise its meta-object would be missing at link time.
HV_TEST_MAIN(TestSoapChannel)
#include "tst_soapchannel.moc"
