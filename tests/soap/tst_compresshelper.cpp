#include "soap/CompressHelper.h"

#include "support/Deflated.h"
#include "support/TestMain.h"

#include <QTest>

#include <zlib.h>

namespace {

using testsupport::deflated;

const QByteArray envelope = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope/>";

} // namespace

class TestCompressHelper : public QObject {
    Q_OBJECT

private slots:
    void xmlPassesUnchanged_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("xml declaration") << envelope;
        QTest::newRow("any first byte before ?xml") << QByteArray("x?xml whatever follows");
        QTest::newRow("element without declaration") << QByteArray("<SOAP-ENV:Envelope/>");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>");
        QTest::newRow("shorter than five bytes") << QByteArray("<a/>");
    }
    void xmlPassesUnchanged()
    {
        QFETCH(QByteArray, response);
        QByteArray body = response;
        InflateResponse(body, 1024);
        QCOMPARE(body, response);
    }

    void compressedResponseIsInflated()
    {
        QByteArray body = deflated(envelope);
        InflateResponse(body, 1024);
        QCOMPARE(body, envelope);

        const QString cyrillic = QStringLiteral("<a>Собственные средства</a>");
        QByteArray big;
        for (int i = 0; i < 20000; ++i)
            big += cyrillic.toUtf8();
        body = deflated(big);
        InflateResponse(body, big.size());
        QCOMPARE(body, big);
    }

    void emptySourceGivesEmptyTarget()
    {
        QVERIFY(InflateStream(QByteArrayView(), 10).isEmpty());
        QByteArray body;
        InflateResponse(body, 10);
        QVERIFY(body.isEmpty());
    }

    // Every failure carries zlib's own text; a non-XML body that is no zlib stream fails the call.
    void corruptDataFailsWithZlibText_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("error");
        QTest::newRow("capitals are not xml")
            << QByteArray("a?XML version=\"1.0\"?><a/>") << "incorrect header check";
        QTest::newRow("shorter than five bytes") << QByteArray("\x78\x9c", 2) << "buffer error";
        QTest::newRow("raw deflate") << deflated(envelope, -MAX_WBITS) << "incorrect header check";
        QTest::newRow("gzip") << deflated(envelope, MAX_WBITS + 16) << "incorrect header check";
        QTest::newRow("truncated") << deflated(envelope).chopped(6) << "buffer error";
        QByteArray flipped = deflated(envelope);
        flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0x55);
        QTest::newRow("bad checksum") << flipped << "incorrect data check";
        QByteArray badBlock = deflated(envelope);
        badBlock[2] = char(0xff);
        QTest::newRow("bad block type") << badBlock << "invalid block type";
    }
    void corruptDataFailsWithZlibText()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, error);
        try {
            InflateResponse(response, 1 << 20);
            QFAIL("no error raised");
        } catch (const InflateError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void bytesAfterTheStreamAreIgnored()
    {
        QCOMPARE(InflateStream(deflated(envelope) + "trailing", 1024), envelope);
    }

    // The buffer is sized from the ratio of the stream's start; a stream whose ratio changes on the
    // way (from none to a thousand) outgrows that guess, regrows, and still comes out whole.
    void answerWhoseRatioChangesComesOutWhole()
    {
        QByteArray plain;
        quint32 x = 1;
        while (plain.size() < 400 * 1024) {
            x = x * 1103515245u + 12345u;
            plain += char(x >> 24);
        }
        plain += QByteArray(8 * 1024 * 1024, 'a');
        QCOMPARE(InflateStream(deflated(plain), 64 * 1024 * 1024), plain);
    }

    // A stream of exactly the bound passes; one byte more, or a zlib bomb, stops at the bound.
    void outputIsBounded()
    {
        const QByteArray plain(100000, 'z');
        QCOMPARE(InflateStream(deflated(plain), plain.size()).size(), plain.size());
        QVERIFY_THROWS_EXCEPTION(InflateError, InflateStream(deflated(plain), plain.size() - 1));

        const QByteArray bomb = deflated(QByteArray(64 * 1024 * 1024, '\0')); // about 64 KB
        try {
            InflateStream(bomb, 1024 * 1024);
            QFAIL("bomb inflated");
        } catch (const InflateError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), "The inflated response exceeds the limit of 1048576 bytes");
        }
    }
};

HV_TEST_MAIN(TestCompressHelper)
#include "tst_compresshelper.moc"
