#include "soap/SoapChannel.h"
#include "soap/SoapError.h"

#include "SoapTestData.h"
#include "platform/Settings.h"
#include "support/RawTcpServer.h"
#include "support/ServerConnection.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

#include <optional>

using namespace soap;
using namespace testsupport;
using platform::Setting;
using platform::Settings;

namespace {

const QString path = QStringLiteral("/soap/Idorv_Loader");

// The process's resident memory, from the kernel's own accounting.
struct PeakMemory {
    static qint64 statusKb(const char* field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }
    // Starts a measurement: the peak is reset to what is resident now.
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        startKb = statusKb("VmRSS:");
    }
    qint64 growthBytes() const { return (statusKb("VmHWM:") - startKb) * 1024; }
    qint64 startKb;
};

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
        QVERIFY2(growth < bound + 64 * 1024 * 1024, qPrintable(QString::number(growth >> 20)));
    }
};

HV_TEST_MAIN(TestSoapBounds)
#include "tst_soapbounds.moc"
