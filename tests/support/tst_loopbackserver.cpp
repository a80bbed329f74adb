/*
 * Tests the loopback servers that other tests rely on: an HTTP server with scripted replies and a
 * raw TCP server driven by handlers. Replies are scripted by queue, by path or by handler, then a
 * client connects, sends bytes and checks both what came back and how the connection ended. The
 * scripted faults, such as resets, stalls and truncated bodies, are observed through a blocking
 * client that reports the raw bytes, the number of reads and the final errno. One test uses Qt's
 * own client instead, which needs a running event loop.
 */
#include "support/TestMain.h"

#include "support/BlockingClient.h"
#include "support/HttpServer.h"
#include "support/RawTcpServer.h"
#include "support/ServerConnection.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>

#include <cerrno>

using namespace testsupport;

namespace {

// `extra` must consist of whole header lines, each ended by CRLF, because the blank line that ends
// the head follows it directly.
QByteArray get(const QByteArray& path, const QByteArray& extra = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// A frame of the binary service shape: type byte, little-endian u32 length, body.
QByteArray frame(char type, const QByteArray& body)
{
    QByteArray bytes(1, type);
    bytes.resize(5);
    // The length counts the body alone, not the five bytes before it. For "<request/>" the body is
    // 10 bytes, so the length bytes are 0A 00 00 00 and the frame is 15 bytes long.
    qToLittleEndian<quint32>(static_cast<quint32>(body.size()), bytes.data() + 1);
    return bytes + body;
}

} // namespace

class TestLoopbackServer : public QObject {
    Q_OBJECT
private slots:
    void blockingClientIsAnsweredOnKeptAliveConnection()
    {
        HttpServer server;
        server.setReply(QStringLiteral("/soap/Idorv_Loader"),
            HttpReply::ok("<a/>", "text/xml; charset=utf-8").header("X-Test", "1"));
        // The test's thread is captured when the handler is set and compared when it runs, so the
        // reply body itself tells which thread called the handler.
        server.setHandler([testThread = QThread::currentThread()](const HttpRequest& request) {
            const bool onServerThread = QThread::currentThread() != testThread;
            return HttpReply::ok(
                request.method + ' ' + request.body + (onServerThread ? " server" : " test"));
        });
        server.start();
        QVERIFY(server.port() != 0);
        QCOMPARE(server.url(QStringLiteral("/x")).toString(),
            QStringLiteral("http://127.0.0.1:%1/x").arg(server.port()));

        BlockingClient client(server.port());
        QVERIFY(client.connected());
        QVERIFY(client.send("POST /soap/Idorv_Loader HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n"
                            "SOAPAction: \"urn:x#Op\"\r\n\r\nhello"));
        const HttpResponse first = client.receiveResponse();
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body, QByteArray("<a/>"));
        QCOMPARE(first.headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(first.headers.value("X-Test"), QByteArray("1"));

        // The chunks "abc" and "de" must come out as the body "abcde", with the chunk extension
        // and the trailer skipped. No fixed reply is set for this path, so the handler answers.
        QVERIFY(client.send("POST /other?a=%D0%B1 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\nTrailer: t\r\n\r\n"));
        const HttpResponse second = client.receiveResponse();
        QCOMPARE(second.body, QByteArray("POST abcde server"));

        QVERIFY(server.requests().waitForCount(2));
        const QList<HttpRequest> seen = server.requests().entries();
        // Sent as "SOAPAction" and looked up in lower case: header names match whatever their
        // case.
        QCOMPARE(seen[0].headers.value("soapaction"), QByteArray("\"urn:x#Op\""));
        QCOMPARE(seen[0].body, QByteArray("hello"));
        // The same connection number shows that the second request reused the open connection; the
        // index counts from 0, so the second request has 1.
        QCOMPARE(seen[1].connection, seen[0].connection);
        QCOMPARE(seen[1].indexOnConnection, 1);
        QVERIFY(seen[1].chunked);
        QCOMPARE(seen[1].path(), QStringLiteral("/other"));
        QCOMPARE(
            seen[1].query().queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded), QStringLiteral("б"));
    }

    void queuedRepliesComeFirstThenPathThenNotFound()
    {
        HttpServer server;
        server.start(); // replies may be scripted while it runs
        server.setReply(QStringLiteral("/p"), HttpReply::ok("path"));
        // A queued reply is used up by one request. That is why the same path gives 500 first and
        // its own reply the second time, while "/q", with neither a queued reply, a path reply nor
        // a handler, gives 404.
        server.enqueueReply(HttpReply::withStatus(500, "once"));
        BlockingClient client(server.port());
        QVERIFY(client.send(get("/p")));
        QCOMPARE(client.receiveResponse().status, 500);
        QVERIFY(client.send(get("/p")));
        QCOMPARE(client.receiveResponse().body, QByteArray("path"));
        QVERIFY(client.send(get("/q")));
        QCOMPARE(client.receiveResponse().status, 404);
    }

    void replyActions_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("status"); // 0: no parsable response
        QTest::addColumn<QByteArray>("body"); // the body bytes that arrive (encoded for chunks)
        // How the connection ends for the client: -1 when it stays open, 0 for an orderly close,
        // otherwise the errno of the failed read.
        QTest::addColumn<int>("endErrno");
        QTest::addColumn<bool>("severalReads");

        const QByteArray text = "0123456789";
        QTest::newRow("status, fields, body")
            << HttpReply::withStatus(201, text) << 201 << text << -1 << false;
        QTest::newRow("chunked") << HttpReply::ok(text).chunked(4) << 200 << encodeChunked(text, 4) << -1
                                 << false;
        QTest::newRow("until close") << HttpReply::ok(text).untilClose() << 200 << text << 0 << false;
        QTest::newRow("drip") << HttpReply::ok(text).drip(3, 20) << 200 << text << -1 << true;
        // The status is 0 here although the head does arrive: the body ends after "0123", so there
        // is no complete response to check, and the test compares the raw bytes instead.
        QTest::newRow("truncated") << HttpReply::ok(text).truncatedAfter(4) << 0 << text.left(4) << 0
                                   << false;
        QTest::newRow("reset after bytes")
            << HttpReply::ok(text).resetAfter(4) << 0 << text.left(4) << ECONNRESET << false;
        QTest::newRow("close without answer")
            << HttpReply::closeWithoutAnswer() << 0 << QByteArray() << 0 << false;
        QTest::newRow("reset without answer")
            << HttpReply::resetWithoutAnswer() << 0 << QByteArray() << ECONNRESET << false;
    }

    void replyActions()
    {
        QFETCH(HttpReply, reply);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, endErrno);
        QFETCH(bool, severalReads);

        HttpServer server;
        server.enqueueReply(reply);
        server.start();
        BlockingClient client(server.port());
        QVERIFY(client.send(get("/")));
        const QByteArray head = reply.head();
        // -1: a complete response is enough, the connection stays open.
        const Received got = client.receive([&](const QByteArray& bytes) {
            return endErrno == -1 && bytes.size() >= head.size() + body.size();
        });
        QCOMPARE(got.endErrno, endErrno);
        // Three cases: a complete response is checked by its status and its ending, a cut one must
        // be exactly the head plus the bytes sent before the cut, and a missing answer must leave
        // no bytes at all.
        if (status != 0) {
            QVERIFY(got.bytes.startsWith("HTTP/1.1 " + QByteArray::number(status)));
            QVERIFY(got.bytes.endsWith("\r\n\r\n" + body));
        } else if (!body.isEmpty()) {
            QCOMPARE(got.bytes, head + body);
        } else {
            QVERIFY(got.bytes.isEmpty());
        }
        // This checks both ways: a dripped reply must need more than two reads, and the other
        // replies must not.
        QCOMPARE(got.reads > 2, severalReads);
    }

    void delayedAndSilentReplies()
    {
        HttpServer server;
        // The queue is served in order, so the first connection gets the late reply and the two
        // connections of the loop get the silent and the stalled one.
        server.enqueueReply(HttpReply::ok("late").delayed(150));
        server.enqueueReply(HttpReply::neverAnswer());
        server.enqueueReply(HttpReply::ok("0123456789").stallAfter(4));
        server.start();
        {
            BlockingClient client(server.port());
            QElapsedTimer clock;
            // Started before the request is sent, so the measured time includes the whole delay.
            clock.start();
            QVERIFY(client.send(get("/")));
            QCOMPARE(client.receiveResponse().body, QByteArray("late"));
            QVERIFY(clock.elapsed() >= 150);
        }
        // Never answered, then stalled after part of the body: the connection stays open and silent.
        for (const QByteArray& expected : { QByteArray(), QByteArray("0123") }) {
            // The short timeout of 200 turns the silence into EAGAIN, which tells an open but
            // quiet connection from a closed one, where the errno would be 0.
            BlockingClient client(server.port(), 200);
            QVERIFY(client.send(get("/")));
            const Received got = client.receive();
            QCOMPARE(got.endErrno, EAGAIN);
            // Keeps what follows the head. With no bytes at all, `indexOf` gives -1 and `mid(3)`
            // of an empty array is empty, which is what the silent reply expects.
            QCOMPARE(got.bytes.mid(got.bytes.indexOf("\r\n\r\n") + 4), expected);
        }
    }

    void failingHandlerAnswers500()
    {
        HttpServer server;
        server.setHandler([](const HttpRequest&) -> HttpReply { throw std::runtime_error("no scenario"); });
        server.start();
        BlockingClient client(server.port());
        // Must be registered before the request goes out, since the warning is logged while the
        // request is handled. Qt Test also fails the test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "test HTTP handler failed on /: no scenario");
        QVERIFY(client.send(get("/")));
        const HttpResponse response = client.receiveResponse();
        QCOMPARE(response.status, 500);
        QCOMPARE(response.body, QByteArray("handler failed: no scenario"));
    }

    void qtClientReadsChunkedBodyAndPostsBody()
    {
        HttpServer server;
        server.setHandler([](const HttpRequest& request) {
            // The four bytes "<x/>" repeated 1000 times make 4000 bytes, which is not a multiple
            // of 777, so the last chunk is a shorter one.
            return HttpReply::ok(request.body.repeated(1000)).chunked(777).drip(4096, 1);
        });
        server.start();
        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/upload")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        QNetworkReply* reply = manager.post(request, QByteArray("<x/>"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Runs the event loop until the reply has finished; Qt's client makes no progress without
        // it.
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("<x/>").repeated(1000));
        QCOMPARE(server.requests().last().method, QByteArray("POST"));
        reply->deleteLater();
    }

    void rawServerAnswersFramesInPieces()
    {
        RawTcpServer server;
        // The handler may run before a whole frame has come in, so it returns without consuming
        // anything until the input is complete. With 3 bytes the length cannot be read yet; once
        // it reads 10, the handler needs 5 + 10 = 15 bytes.
        server.setHandler([](ServerConnection& connection) {
            if (connection.input().size() < 5)
                return;
            const quint32 length = qFromLittleEndian<quint32>(connection.input().constData() + 1);
            if (connection.input().size() < 5 + qsizetype(length))
                return;
            // The body is copied out before the frame is consumed, because consuming removes those
            // bytes from the input.
            const QByteArray body = connection.input().mid(5, length);
            connection.consume(5 + length);
            connection.drip(frame('a', body.toUpper()), 2, 5); // even the length bytes apart
            connection.close();
        });
        server.start();
        BlockingClient client(server.port());
        QVERIFY(client.send(frame('a', "<request/>").left(3))); // the request in pieces as well
        QVERIFY(client.send(frame('a', "<request/>").mid(3)));
        const Received got = client.receive();
        QCOMPARE(got.bytes, frame('a', "<REQUEST/>"));
        QVERIFY(got.reads > 2);
        QCOMPARE(got.endErrno, 0);
        // The client can see the close before the server has logged it, so the test waits for the
        // `closed` mark before reading the entry.
        QVERIFY(server.exchanges().waitFor(
            [](const QList<RawExchange>& all) { return all.size() == 1 && all[0].closed; }));
        // The log keeps the whole request, including the bytes the handler consumed.
        QCOMPARE(server.exchanges().at(0).received, frame('a', "<request/>"));
    }

    void greeterSpeaksFirst()
    {
        RawTcpServer server;
        server.setGreeter([](ServerConnection& connection) { connection.send("hello"); });
        server.start();
        // The client sends nothing, so the greeting can only come from the greeter. Reading stops
        // at five bytes rather than waiting for a close.
        BlockingClient client(server.port());
        QCOMPARE(
            client.receive([](const QByteArray& b) { return b.size() >= 5; }).bytes, QByteArray("hello"));
    }

    void stopEndsOpenConnectionsAndFreesThePort()
    {
        auto server = std::make_unique<HttpServer>();
        server->enqueueReply(HttpReply::neverAnswer());
        server->start();
        // Kept in a variable because the server no longer exists when the port is tried again.
        const quint16 port = server->port();
        BlockingClient client(port);
        QVERIFY(client.send(get("/")));
        // Makes sure the server holds an open connection with an unanswered request when it is
        // destroyed; otherwise the test could pass without ending anything.
        QVERIFY(server->requests().waitForCount(1));
        server.reset();
        QCOMPARE(client.receive().bytes, QByteArray());
        // A new connection must fail, which shows that the listening socket is gone too and not
        // only the accepted connection.
        QVERIFY(!BlockingClient(port).connected());
    }
};

HV_TEST_MAIN(TestLoopbackServer)
#include "tst_loopbackserver.moc"
