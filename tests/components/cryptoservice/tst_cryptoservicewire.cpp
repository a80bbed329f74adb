/*
 * Exercises the framed socket exchange beneath the crypto operations, using a fake service that
 * can split, cut off, delay or refuse traffic. The exchange() helpers pack a request, run it
 * through TWinsockNetworkManager and return success, error text, body and duration as one Outcome.
 * The tests then check which of three stages, connecting, sending or receiving, is blamed, and
 * often how long the failure took. Time-outs, the call deadline, the frame bound, the loopback
 * rule and cancellation are each made the limit that ends an exchange. Settings are process-wide
 * and are reset around every test.
 */
#include "support/TestMain.h"

#include "components/common/Cancellation.h"
#include "components/cryptoservice/CryptoFrame.h"
#include "components/cryptoservice/pkxWinsockNetworkManager.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/Settings.h"
#include "support/ServerConnection.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtEndian>

#include <csignal>
#include <thread>

using namespace cryptoservice;
using fakes::CryptoServiceReply;
using fakes::FakeCryptoService;
using End = CryptoServiceReply::End;

// Lets the malformed replies travel through a QTest data column.
Q_DECLARE_METATYPE(fakes::CryptoServiceReply)

namespace {

// The error text is what tells the caller which stage failed, so these three strings are compared
// exactly.
const QString kConnectFailed = QStringLiteral("Winsock НЕ удалось установить связь с CryptoServise");
const QString kSendFailed = QStringLiteral("НЕ удалось передать пакет CryptoServise");
const QString kReceiveFailed = QStringLiteral("НЕ удалось получить пакет от CryptoServise");
const QByteArray kBody = "<?xml version=\"1.0\"?><OperationResponse Type=\"x\"/>";

// Builds the five bytes that precede a body: the type, then the body length as a little-endian
// 32-bit number. For kBody, which is 50 bytes long, the length bytes are 32 00 00 00 in hex. The
// array can start uninitialized because all five bytes are written here. Passing a length that
// does not match the body is how the malformed replies are made.
QByteArray header(quint8 type, quint32 length)
{
    QByteArray bytes(5, Qt::Uninitialized);
    bytes[0] = char(type);
    qToLittleEndian<quint32>(length, bytes.data() + 1);
    return bytes;
}

// Defaults describe a failed exchange, so a result that was not filled in cannot pass for a
// success.
struct Outcome {
    bool ok = false;
    QString error;
    QByteArray body;
    qint64 elapsedMs = 0;
};

// One exchange with a key-enumeration request, as the operations run it.
Outcome exchange(const QString& host, quint16 port, qint64 sendTimeoutMs = 5000,
    qint64 receiveTimeoutMs = 5000, const QByteArray& document = "<OperationRequest/>")
{
    // The frame is packed before the clock starts, so elapsedMs covers just the network call, even
    // with documents of many megabytes.
    const QByteArray frame = packFrame(ptKeysEnumeration, document);
    TWinsockNetworkManager network(host, port, sendTimeoutMs, receiveTimeoutMs);
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    outcome.ok
        = network.SendRequstAndReciveResponse(ptKeysEnumeration, frame, qint32(frame.size()), outcome.error);
    outcome.elapsedMs = clock.elapsed();
    outcome.body = network.XmlBufferFromCS();
    // A size that disagrees with the body is added to the error text, so tests that compare the
    // text also catch it without a check of their own.
    if (network.SizeXmlBufferFromCS() != outcome.body.size())
        outcome.error += QStringLiteral(" (size differs from the body)");
    return outcome;
}

// The shorthand for a running fake. Its second argument is the receive time-out; sending keeps
// 5000 ms. The service must have been started, since its port is read here.
Outcome exchange(const FakeCryptoService& service, qint64 receiveTimeoutMs = 5000)
{
    return exchange(QStringLiteral("127.0.0.1"), service.port(), 5000, receiveTimeoutMs);
}

} // namespace

class TestCryptoServiceWire : public QObject {
    Q_OBJECT
private slots:
    void init() { platform::Settings::resetToDefaults(); }
    // Resetting afterwards too keeps a lowered frame bound or call deadline from reaching later
    // tests, even when a check returned early.
    void cleanup() { platform::Settings::resetToDefaults(); }

    void requestFrameArrivesWholeAndReplyBodyIsReturned()
    {
        FakeCryptoService service;
        service.script(CryptoServiceReply::frame(ptKeysEnumeration, kBody));
        service.start();
        const Outcome outcome = exchange(service);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.body, kBody);
        QVERIFY(service.requests().waitForCount(1));
        QCOMPARE(service.requests().at(0).type, quint8(0x61));
        QCOMPARE(service.requests().at(0).document, QByteArray("<OperationRequest/>"));
        // The close can be noticed after the client call has returned, so this waits for it
        // instead of testing once.
        QVERIFY(service.exchanges().waitFor([](const auto& e) { return e.size() == 1 && e[0].closed; }));
    }

    void repliesThatArriveInPiecesAreComplete_data()
    {
        QTest::addColumn<int>("bytesPerStep");
        QTest::newRow("byte by byte") << 1;
        // The five-byte header does not fit in one step of three. The first step brings the type
        // and two length bytes; the second brings the other two and the first byte of the body.
        // The client must keep partial header bytes until the length is complete.
        QTest::newRow("three bytes, splitting the length field") << 3;
    }

    void repliesThatArriveInPiecesAreComplete()
    {
        QFETCH(int, bytesPerStep);
        FakeCryptoService service;
        service.script(CryptoServiceReply::frame(ptKeysEnumeration, kBody).dripped(bytesPerStep));
        service.start();
        const Outcome outcome = exchange(service);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.body, kBody);
    }

    // At this level an error report is a delivered reply, so the call returns true with the report
    // as its body. Turning it into a failure is left to the operations, as CSGetCertificateList
    // does.
    void errorReplyIsAnExchangeThatWorked()
    {
        FakeCryptoService service;
        service.script(CryptoServiceReply::errorReport(QStringLiteral("Ключ не найден")));
        service.start();
        const Outcome outcome = exchange(service);
        QVERIFY(outcome.ok);
        QVERIFY(outcome.body.contains("Ключ не найден"));
    }

    void malformedRepliesFailWithTheReceiveText_data()
    {
        QTest::addColumn<CryptoServiceReply>("reply");
        const QByteArray good = CryptoServiceReply::frame(ptKeysEnumeration, kBody).bytes;
        // The length is plausible and the connection stays open, so the type byte alone must be
        // enough to refuse the reply. A client that waited for the announced body would hang here.
        QTest::newRow("wrong type byte, more follows")
            << CryptoServiceReply::raw(header('b', quint32(kBody.size())), End::StayOpen);
        QTest::newRow("zero length") << CryptoServiceReply::raw(header(ptKeysEnumeration, 0) + kBody);
        // Read as a signed 32-bit number this length would be -1, and the next row's 0x80000010
        // would be -2147483632. The length has to be checked as unsigned, or a simple upper limit
        // would let both through.
        QTest::newRow("huge length, nothing allocated")
            << CryptoServiceReply::raw(header(ptKeysEnumeration, 0xFFFFFFFFu), End::StayOpen);
        QTest::newRow("length with the top bit set")
            << CryptoServiceReply::raw(header(ptKeysEnumeration, 0x80000010u) + kBody, End::StayOpen);
        QTest::newRow("closed before anything") << CryptoServiceReply::raw({});
        // With a full frame of 55 bytes, the cuts fall at different points: 3 bytes leave two of
        // the four length bytes, 5 leave a header without a body, and 51 leave 46 of the 50 body
        // bytes.
        QTest::newRow("closed inside the length") << CryptoServiceReply::raw(good.left(3));
        QTest::newRow("closed after the length") << CryptoServiceReply::raw(good.left(5));
        QTest::newRow("closed mid-body") << CryptoServiceReply::raw(good.left(good.size() - 4));
        QTest::newRow("reset mid-body") << CryptoServiceReply::raw(good.left(20), End::Reset);
        // Twelve bytes are the header and seven body bytes, sent two at a time. Progress on each
        // read must not hide that the close came too early.
        QTest::newRow("short frame dripped, then closed")
            << CryptoServiceReply::raw(good.left(12)).dripped(2);
    }

    void malformedRepliesFailWithTheReceiveText()
    {
        QFETCH(CryptoServiceReply, reply);
        FakeCryptoService service;
        service.script(reply);
        service.start();
        // A long receive time-out: each of these must fail on what arrived, not by waiting.
        const Outcome outcome = exchange(service, 60000);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kReceiveFailed);
        // No partial body may be exposed after a failure, even when some of its bytes had arrived.
        QVERIFY(outcome.body.isEmpty());
        QVERIFY2(outcome.elapsedMs < 10000, "the failure waited for the time-out");
    }

    void replyLengthIsBoundedBySetting()
    {
        // The bound applies to the body without its header, and it is inclusive: 50 bytes pass,
        // and the second reply with one added space, 51 bytes, is refused. The two scripted
        // replies are used in order, one per exchange.
        platform::Settings::set(platform::Setting::CryptoFrameBound, kBody.size());
        FakeCryptoService service;
        service.script({ CryptoServiceReply::frame(ptKeysEnumeration, kBody),
            CryptoServiceReply::frame(ptKeysEnumeration, kBody + ' ') });
        service.start();
        QVERIFY(exchange(service).ok);
        const Outcome tooLong = exchange(service);
        QVERIFY(!tooLong.ok);
        QCOMPARE(tooLong.error, kReceiveFailed);
    }

    void silentServiceEndsAtTheReceiveTimeout()
    {
        FakeCryptoService service;
        service.script(CryptoServiceReply::silence());
        service.start();
        const Outcome outcome = exchange(service, 300);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kReceiveFailed);
        // The lower limit shows that the client really waited. It is 50 ms under the 300 ms
        // time-out to allow for timer granularity.
        QVERIFY2(outcome.elapsedMs >= 250, qPrintable(QString::number(outcome.elapsedMs)));
    }

    // Each byte comes well within the receive time-out; the call's total deadline still ends it.
    void drippingServiceEndsAtTheCallDeadline()
    {
        // The deadline of 400 ms is far below the 5000 ms receive time-out, so a client that
        // restarted its time-out at every byte would miss it. A frame of 4101 bytes at 20 ms each
        // takes about 82 seconds.
        platform::Settings::set(platform::Setting::CryptoCallDeadlineMs, 400);
        FakeCryptoService service;
        service.script(CryptoServiceReply::frame(ptKeysEnumeration, QByteArray(4096, 'A')).dripped(1, 20));
        service.start();
        const Outcome outcome = exchange(service, 5000);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kReceiveFailed);
        QVERIFY2(outcome.elapsedMs >= 350, qPrintable(QString::number(outcome.elapsedMs)));
        // The whole drip would take over a minute.
        QVERIFY2(outcome.elapsedMs < 30000, qPrintable(QString::number(outcome.elapsedMs)));
    }

    void serviceThatStopsReadingEndsAtTheSendTimeout()
    {
        FakeCryptoService service;
        service.stopReading();
        service.start();
        // Larger than what the loopback buffers of both ends can take in.
        const QByteArray document(48 * 1024 * 1024, 'A');
        // The send limit is 300 ms and the receive limit 60000 ms, so the send text identifies the
        // right stage. The fake must have no request on record, because the document was not fully
        // taken in.
        const Outcome outcome = exchange(QStringLiteral("127.0.0.1"), service.port(), 300, 60000, document);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kSendFailed);
        QCOMPARE(service.requests().count(), 0);
    }

    void peerGoneDuringTheSendIsAFailureNotASignal()
    {
        FakeCryptoService service;
        // The fake resets the connection as soon as it is accepted, and the 16 MiB document makes
        // it likely that the client is still writing at that moment.
        service.setGreeter([](testsupport::ServerConnection& connection) { connection.reset(); });
        service.start();
        // Qt's network code ignores SIGPIPE process-wide; the client must not depend on that.
        const auto previous = std::signal(SIGPIPE, SIG_DFL);
        // The guard puts the earlier handler back even when a check below returns early. With the
        // default action in force, one SIGPIPE would end the whole test process.
        const auto restore = qScopeGuard([previous] { std::signal(SIGPIPE, previous); });
        const Outcome outcome = exchange(
            QStringLiteral("127.0.0.1"), service.port(), 5000, 5000, QByteArray(16 * 1024 * 1024, 'A'));
        QVERIFY(!outcome.ok);
        // Where the reset meets the client decides which step reports it; the process lives on.
        QVERIFY2(outcome.error == kSendFailed || outcome.error == kReceiveFailed, qPrintable(outcome.error));
    }

    void addressesThatDoNotConnect_data()
    {
        QTest::addColumn<QString>("host");
        // The host has to be a literal IPv4 address. A name, an empty string, five parts instead
        // of four and an IPv6 address all fail as connection errors, and the running fake must see
        // no exchange.
        QTest::newRow("host name, never looked up") << QStringLiteral("localhost");
        QTest::newRow("empty") << QString();
        QTest::newRow("not an IPv4 address") << QStringLiteral("127.0.0.1.5");
        QTest::newRow("IPv6 literal") << QStringLiteral("::1");
    }

    void addressesThatDoNotConnect()
    {
        QFETCH(QString, host);
        FakeCryptoService service;
        service.start();
        const Outcome outcome = exchange(host, service.port());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kConnectFailed);
        QCOMPARE(service.exchanges().count(), 0);
    }

    // The service's password and what is signed travel in clear: only a loopback address is
    // reached, unless the setting allows another host.
    void onlyLoopbackUnlessAllowed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowRemote");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << false << true;
        QTest::newRow("elsewhere in 127/8") << QStringLiteral("127.45.6.7") << false << true;
        QTest::newRow("private address") << QStringLiteral("10.0.0.1") << false << false;
        QTest::newRow("private address, allowed") << QStringLiteral("10.0.0.1") << true << true;
        QTest::newRow("any address") << QStringLiteral("0.0.0.0") << false << false;
        QTest::newRow("public address") << QStringLiteral("192.0.2.10") << false << false;
        QTest::newRow("public address, allowed") << QStringLiteral("192.0.2.10") << true << true;
        QTest::newRow("host name") << QStringLiteral("localhost") << false << false;
        QTest::newRow("IPv6 loopback, not an IPv4 address") << QStringLiteral("::1") << false << false;
    }

    void onlyLoopbackUnlessAllowed()
    {
        QFETCH(QString, host);
        QFETCH(bool, allowRemote);
        QFETCH(bool, allowed);
        platform::Settings::set(platform::Setting::CryptoServiceAllowRemoteHost, allowRemote);
        QCOMPARE(cryptoServiceHostAllowed(host), allowed);
        if (allowed)
            return;
        // Refused before any connection is tried, with the reason on the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CryptoServiceAllowRemoteHost"));
        // The message expectation has to be set before this call, and QTest fails the test if the
        // warning does not appear. The port does not matter, because the refusal comes first.
        const Outcome outcome = exchange(host, 49018);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kConnectFailed);
    }

    // The calling worker's stop request ends a wait for a silent service at once, from another
    // thread; a stop that came first ends the exchange before it connects.
    void stopRequestEndsTheExchange()
    {
        FakeCryptoService service;
        service.script(CryptoServiceReply::silence());
        service.start();
        components::Cancellation cancellation;
        // Cancelling only after the fake has recorded the request places the stop in the receive
        // stage, which is why the first error must be the receive text.
        std::thread stopper([&] {
            if (service.requests().waitForCount(1))
                cancellation.cancel();
        });
        const QByteArray frame = packFrame(ptKeysEnumeration, "<OperationRequest/>");
        // Ten-minute time-outs keep either stage's own limit from ending the test. The manager
        // gets a pointer to the cancellation, which is declared earlier and therefore outlives it.
        TWinsockNetworkManager network(
            QStringLiteral("127.0.0.1"), service.port(), 600000, 600000, &cancellation);
        QString error;
        QVERIFY(!network.SendRequstAndReciveResponse(ptKeysEnumeration, frame, qint32(frame.size()), error));
        stopper.join();
        QCOMPARE(error, kReceiveFailed);

        // The same cancellation is still set, so a new manager must fail before connecting. The
        // request count of one confirms that nothing more was sent.
        TWinsockNetworkManager again(
            QStringLiteral("127.0.0.1"), service.port(), 600000, 600000, &cancellation);
        QVERIFY(!again.SendRequstAndReciveResponse(ptKeysEnumeration, frame, qint32(frame.size()), error));
        QCOMPARE(error, kConnectFailed);
        QCOMPARE(service.requests().count(), 1);
    }

    void nothingListening()
    {
        quint16 port = 0;
        {
            // The inner scope destroys the fake and frees its port before the exchange, so the
            // number is well formed but no one is listening on it.
            FakeCryptoService service;
            service.start();
            port = service.port();
        }
        const Outcome outcome = exchange(QStringLiteral("127.0.0.1"), port);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, kConnectFailed);
    }
};

HV_TEST_MAIN(TestCryptoServiceWire)
#include "tst_cryptoservicewire.moc"
