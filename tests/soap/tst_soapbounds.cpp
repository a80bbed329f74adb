#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapError.h"

#include "SoapTestData.h"
#include "platform/Settings.h"
#include "support/Deflated.h"
#include "support/HttpServer.h"
#include "support/PeakMemory.h"
#include "support/RawTcpServer.h"
#include "support/ServerConnection.h"
#include "support/SoapAnswerShapes.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <optional>
#include <zlib.h>

using namespace soap;
using namespace testsupport;
using platform::Setting;
using platform::Settings;

namespace {

// Why a case ends after its behaviour checks where its memory cannot be measured.
const char* const memoryNotMeasured = "behaviour checked; peak memory not asserted under AddressSanitizer, "
                                      "whose redzones and quarantine swell the process's memory";

const QString path = QStringLiteral("/soap/Idorv_Loader");

// How a hostile sender frames an answer that never ends.
enum class Framing { Chunked, DeclaredTooLong, UntilClose };

// Answers the first request with a head and then a body that never ends, written as fast as the
// client takes it, until the client goes away.
void serveEndless(RawTcpServer& server, Framing framing)
{
    server.setHandler([framing](ServerConnection& connection) {
        if (!connection.input().contains("\r\n\r\n") || connection.property("answering").toBool())
            return;
        connection.setProperty("answering", true);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
        switch (framing) {
        case Framing::Chunked: head += "Transfer-Encoding: chunked\r\n"; break;
        case Framing::DeclaredTooLong: head += "Content-Length: 629145600\r\n"; break;
        case Framing::UntilClose: head += "Connection: close\r\n"; break;
        }
        QTcpSocket* socket = connection.socket();
        socket->write(head + "\r\n");
        const QByteArray filler = "<item>" + QByteArray(65536 - 13, 'x') + "</item>";
        const QByteArray piece = framing == Framing::Chunked
            ? QByteArray::number(filler.size(), 16) + "\r\n" + filler + "\r\n"
            : filler;
        auto feed = [socket, piece] {
            while (socket->state() == QAbstractSocket::ConnectedState
                && socket->bytesToWrite() < 4 * 1024 * 1024)
                socket->write(piece);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
    });
}

// What a call ended in: its answer, or the error it raised.
struct Outcome {
    SoapMessage answer;
    std::optional<SoapError> error;
};

Outcome callOutcome(SoapChannel& channel)
{
    Outcome outcome;
    try {
        outcome.answer = channel.call(
            soaptest::loaderOperation(QStringLiteral("GetNsiData2")), soaptest::getNsiData2Parts());
    } catch (const SoapError& e) {
        outcome.error = e;
    }
    return outcome;
}

std::optional<SoapError> callFails(SoapChannel& channel)
{
    return callOutcome(channel).error;
}

// The items of the return part: of an array, or the members of a struct (an undeclared array).
qsizetype returnItems(const SoapMessage& answer)
{
    const SoapValue value = answer.returnValue();
    return value.kind() == SoapValue::Kind::Array ? value.items().size() : value.members().size();
}

// An answer of `bytes` or a little more whose return part is an array of short strings: the most
// elements a byte of answer can carry in a real call.
SoapAnswer manySmallElements(qsizetype bytes)
{
    QStringList rows;
    const qsizetype perRow = 40; // <item xsi:type="xsd:string">123456</item>
    rows.reserve(bytes / perRow + 1);
    for (qsizetype i = 0; i < bytes / perRow + 1; ++i)
        rows.append(QString::number(100000 + i % 900000));
    return { writeResponse(soaptest::loaderOperation(QStringLiteral("GetNsiData2")),
                 { { QStringLiteral("return"), SoapValue::fromStringList(rows) } }),
        rows.size() };
}

QByteArray zlibCompressed(const QByteArray& plain)
{
    return deflated(plain, MAX_WBITS, Z_BEST_COMPRESSION);
}

QByteArray gzipped(const QByteArray& plain)
{
    return deflated(plain, MAX_WBITS + 16, Z_BEST_COMPRESSION);
}

HttpReply xmlReply(int status, const QByteArray& body)
{
    return HttpReply::withStatus(status, body, "text/xml; charset=utf-8");
}

// An answer the server compressed on its own, saying so in Content-Encoding.
HttpReply encodedReply(int status, const QByteArray& body, const QByteArray& encoding)
{
    return xmlReply(status, body).header("Content-Encoding", encoding);
}

} // namespace

Q_DECLARE_METATYPE(Framing)
Q_DECLARE_METATYPE(testsupport::HttpReply)

class TestSoapBounds : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Settings::resetToDefaults(); }

    // A fast sender that never stops is cut off at the bound, whatever the framing, and the
    // process's memory grows by little more than the bound.
    void endlessAnswerStopsAtTheBound_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<qint64>("bound");
        QTest::newRow("chunked, small bound") << Framing::Chunked << qint64(16) * 1024 * 1024;
        QTest::newRow("chunked, default bound") << Framing::Chunked << qint64(0);
        QTest::newRow("declared too long") << Framing::DeclaredTooLong << qint64(16) * 1024 * 1024;
        QTest::newRow("until close") << Framing::UntilClose << qint64(16) * 1024 * 1024;
    }
    void endlessAnswerStopsAtTheBound()
    {
        QFETCH(Framing, framing);
        QFETCH(qint64, bound);
        if (bound > 0)
            Settings::set(Setting::SoapResponseBound, bound);
        bound = Settings::int64(Setting::SoapResponseBound);
        RawTcpServer server;
        serveEndless(server, framing);
        server.start();
        SoapChannel channel;
        channel.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path)));

        const PeakMemory memory;
        const std::optional<SoapError> error = callFails(channel);
        const qint64 growth = memory.growthBytes();
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), SoapError::Kind::Response);
        QCOMPARE(error->message(), QStringLiteral("The response exceeds the limit of %1 bytes").arg(bound));
        qInfo("peak memory growth %lld MB for a bound of %lld MB", growth >> 20, bound >> 20);
        if (!PeakMemory::measuresTheWork)
            QSKIP(memoryNotMeasured);
        QVERIFY2(growth < bound + 64 * 1024 * 1024, qPrintable(QString::number(growth >> 20)));
    }

    // Answers that are legal but heavy to read, or compressed by the server: the reading stays within
    // the goal of 3 times the answer as read (decoded, inflated) plus a small constant, with the copy
    // the test's server keeps of what it sends on top, and ends as it should.
    void heavyAnswersAreReadInBoundedMemory_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<bool>("inflatedAfterReceive"); // by the data module's own step
        QTest::addColumn<qint64>("bound"); // of the response; 0: the default
        QTest::addColumn<qint64>("readSize"); // of the answer as read, or up to the bound
        QTest::addColumn<qsizetype>("items"); // of the return part, when the call succeeds
        QTest::addColumn<int>("kind"); // -1: the call succeeds
        QTest::addColumn<QString>("message"); // how the error's text starts

        const SoapAnswer small = manySmallElements(16 * 1024 * 1024);
        QTest::newRow("many small elements") << xmlReply(200, small.xml) << false << qint64(0)
                                             << qint64(small.xml.size()) << small.items << -1 << QString();
        QTest::newRow("many small elements, compressed")
            << xmlReply(200, zlibCompressed(small.xml)) << true << qint64(0) << qint64(small.xml.size())
            << small.items << -1 << QString();
        const SoapAnswer undeclared = soapAnswerOf(SoapAnswerShape::UndeclaredEmptyItems, 8 << 20);
        QTest::newRow("many small elements, undeclared")
            << xmlReply(200, undeclared.xml) << false << qint64(0) << qint64(undeclared.xml.size())
            << undeclared.items << -1 << QString();
        // 16 million elements: refused at the element bound, within the memory goal.
        const SoapAnswer undeclaredLarge = soapAnswerOf(SoapAnswerShape::UndeclaredEmptyItems, 64 << 20);
        QTest::newRow("many small elements, undeclared, compressed")
            << xmlReply(200, zlibCompressed(undeclaredLarge.xml)) << true << qint64(0)
            << qint64(undeclaredLarge.xml.size()) << qsizetype(0) << int(SoapError::Kind::Response)
            << "The response could not be read: it has more than 4000000 elements";
        const QByteArray deep
            = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<SOAP-ENV:Body><R>"
            + QByteArray("<a>").repeated(1000000) + QByteArray("</a>").repeated(1000000)
            + "</R></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        QTest::newRow("a deep tree") << xmlReply(200, deep) << false << qint64(0) << qint64(deep.size())
                                     << qsizetype(0) << int(SoapError::Kind::Response)
                                     << "The response could not be read: elements nest too deeply";

        const SoapAnswer text = soapAnswerOf(SoapAnswerShape::UndeclaredTextItems, 8 << 20);
        QTest::newRow("gzip-encoded") << encodedReply(200, gzipped(text.xml), "gzip") << true << qint64(0)
                                      << qint64(text.xml.size()) << text.items << -1 << QString();
        QTest::newRow("deflate-encoded")
            << encodedReply(200, zlibCompressed(text.xml), "deflate") << false << qint64(0)
            << qint64(text.xml.size()) << text.items << -1 << QString();
        const QByteArray fault
            = writeFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Сессия закрыта"),
                { QStringLiteral("urn:LoginClasses"), QStringLiteral("ELoginException") });
        QTest::newRow("gzip-encoded fault with 500")
            << encodedReply(500, gzipped(fault), "gzip") << true << qint64(0) << qint64(fault.size())
            << qsizetype(0) << int(SoapError::Kind::Fault) << "Сессия закрыта";
        // 64 MiB of spaces in 64 KB: decoding stops at the bound.
        const qint64 bombBound = 8 << 20;
        QTest::newRow("gzip bomb")
            << encodedReply(200, gzipped(QByteArray(64 << 20, ' ')), "gzip") << true << bombBound << bombBound
            << qsizetype(0) << int(SoapError::Kind::Response)
            << QStringLiteral("The response exceeds the limit of %1 bytes").arg(bombBound);
        QTest::newRow("unknown encoding")
            << encodedReply(200, "packed differently", "x-hv-packed") << true << qint64(0) << qint64(0)
            << qsizetype(0) << int(SoapError::Kind::Response)
            << "The response's content encoding \"x-hv-packed\" could not be decoded: ";
    }
    void heavyAnswersAreReadInBoundedMemory()
    {
        QFETCH(HttpReply, reply);
        QFETCH(bool, inflatedAfterReceive);
        QFETCH(qint64, bound);
        QFETCH(qint64, readSize);
        QFETCH(qsizetype, items);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (bound > 0)
            Settings::set(Setting::SoapResponseBound, bound);
        HttpServer server;
        server.setReply(path, reply);
        server.start();
        SoapChannel channel;
        channel.setUrl(server.url(path));
        if (inflatedAfterReceive)
            channel.setAfterReceive([](QByteArray& received) { InflateResponse(received); });

        const PeakMemory memory;
        const Outcome outcome = callOutcome(channel);
        const qint64 growth = memory.growthBytes();
        const qint64 sent = reply.body.size();
        qInfo("peak memory growth %.2f bytes per byte of a %lld byte answer (%lld bytes sent)",
            double(growth) / double(std::max<qint64>(readSize, 1)), readSize, sent);
        if (kind < 0) {
            QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->message()) : "");
            QCOMPARE(returnItems(outcome.answer), items);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(int(outcome.error->kind()), kind);
            QVERIFY2(outcome.error->message().startsWith(message), qPrintable(outcome.error->message()));
        }
        if (!PeakMemory::measuresTheWork)
            QSKIP(memoryNotMeasured);
        QVERIFY2(growth < 3 * readSize + sent + 16 * 1024 * 1024, qPrintable(QString::number(growth >> 20)));
    }

    // Each element costs memory beyond its bytes: their number is bounded by a setting.
    void elementsAreBounded()
    {
        Settings::set(Setting::SoapElementBound, 1000);
        HttpServer server;
        server.setReply(path, HttpReply::ok(manySmallElements(200000).xml, "text/xml; charset=utf-8"));
        server.start();
        SoapChannel channel;
        channel.setUrl(server.url(path));
        const std::optional<SoapError> error = callFails(channel);
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), SoapError::Kind::Response);
        QCOMPARE(error->message(),
            QStringLiteral("The response could not be read: it has more than 1000 elements"));
    }
};

HV_TEST_MAIN(TestSoapBounds)
#include "tst_soapbounds.moc"
