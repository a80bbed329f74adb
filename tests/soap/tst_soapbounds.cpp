#include "soap/CompressHelper.h"
#include "soap/SoapChannel.h"
#include "soap/SoapError.h"

#include "SoapTestData.h"
#include "platform/Settings.h"
#include "support/HttpServer.h"
#include "support/PeakMemory.h"
#include "support/RawTcpServer.h"
#include "support/ServerConnection.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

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

std::optional<SoapError> callFails(SoapChannel& channel)
{
    try {
        channel.call(soaptest::loaderOperation(QStringLiteral("GetNsiData2")), soaptest::getNsiData2Parts());
    } catch (const SoapError& e) {
        return e;
    }
    return std::nullopt;
}

// An answer of `bytes` or a little more whose return part is an array of short strings: the most
// elements a byte of answer can carry in a real call.
QByteArray manySmallElements(qsizetype bytes)
{
    QStringList rows;
    const qsizetype perRow = 40; // <item xsi:type="xsd:string">123456</item>
    rows.reserve(bytes / perRow + 1);
    for (qsizetype i = 0; i < bytes / perRow + 1; ++i)
        rows.append(QString::number(100000 + i % 900000));
    return writeResponse(soaptest::loaderOperation(QStringLiteral("GetNsiData2")),
        { { QStringLiteral("return"), SoapValue::fromStringList(rows) } });
}

QByteArray zlibCompressed(const QByteArray& plain)
{
    QByteArray out(qsizetype(compressBound(uLong(plain.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
        uLong(plain.size()), Z_BEST_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Framing)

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

    // Answers that are legal but heavy to read: the reading stays within a small multiple of the
    // answer's size (the server's copy and the received body included) and ends as it should.
    void heavyAnswersAreReadInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<qint64>("plainSize");
        QTest::addColumn<int>("kind"); // -1: the call succeeds
        QTest::addColumn<QString>("message");

        const QByteArray small = manySmallElements(16 * 1024 * 1024);
        QTest::newRow("many small elements") << small << false << qint64(small.size()) << -1 << QString();
        QTest::newRow("many small elements, compressed")
            << zlibCompressed(small) << true << qint64(small.size()) << -1 << QString();
        const QByteArray deep
            = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<SOAP-ENV:Body><R>"
            + QByteArray("<a>").repeated(1000000) + QByteArray("</a>").repeated(1000000)
            + "</R></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        QTest::newRow("a deep tree") << deep << false << qint64(deep.size()) << int(SoapError::Kind::Response)
                                     << "The response could not be read: elements nest too deeply";
    }
    void heavyAnswersAreReadInBoundedMemory()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        QFETCH(qint64, plainSize);
        QFETCH(int, kind);
        QFETCH(QString, message);
        HttpServer server;
        server.setReply(path, HttpReply::ok(body, "text/xml; charset=utf-8"));
        server.start();
        SoapChannel channel;
        channel.setUrl(server.url(path));
        if (compressed)
            channel.setAfterReceive([](QByteArray& received) { InflateResponse(received); });

        const PeakMemory memory;
        const std::optional<SoapError> error = callFails(channel);
        const qint64 growth = memory.growthBytes();
        qInfo("peak memory growth %.2f bytes per byte of a %lld byte answer",
            double(growth) / double(plainSize), plainSize);
        if (kind < 0) {
            QVERIFY2(!error.has_value(), error ? qPrintable(error->message()) : "");
        } else {
            QVERIFY(error.has_value());
            QCOMPARE(int(error->kind()), kind);
            QCOMPARE(error->message(), message);
        }
        if (!PeakMemory::measuresTheWork)
            QSKIP(memoryNotMeasured);
        QVERIFY2(growth < 6 * plainSize + 32 * 1024 * 1024, qPrintable(QString::number(growth >> 20)));
    }

    // Each element costs memory beyond its bytes: their number is bounded by a setting.
    void elementsAreBounded()
    {
        Settings::set(Setting::SoapElementBound, 1000);
        HttpServer server;
        server.setReply(path, HttpReply::ok(manySmallElements(200000), "text/xml; charset=utf-8"));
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
