/*
 * Checks Base64 conversion of streams, memory blocks and files, and the conversion of dates to and
 * from text. The converter reports failure by returning false and filling an error string, whereas
 * the date reader throws, so the two halves are tested differently. Tables with a _data function
 * run their slot once per row; the other slots build their own buffers and temporary folders.
 */
#include "support/TestMain.h"

#include "components/cryptoservice/pkxBase64Converter.h"
#include "components/cryptoservice/pkxTimeManager.h"

#include <QTemporaryDir>

using namespace cryptoservice;

namespace {

// Returns a buffer at position 0, owned by the parent. Buffers given the test object live until it
// is destroyed, so callers never delete them. The bytes must be set before opening, because
// QBuffer ignores setData on an open buffer.
QBuffer* openBuffer(QObject* parent, const QByteArray& bytes = {})
{
    auto* buffer = new QBuffer(parent);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadWrite);
    return buffer;
}

} // namespace

class TestBase64AndTime : public QObject {
    Q_OBJECT
private slots:
    // One, two and three bytes cover the padding cases "==", "=" and none. The 100 bytes encode to
    // 136 characters (34 groups of 4), longer than the 76 at which MIME encoders break lines, so
    // an inserted line break would show.
    void encodesStreamsAndMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("base64");
        QTest::newRow("one byte") << QByteArray("M") << "TQ==";
        QTest::newRow("two bytes") << QByteArray("Ma") << "TWE=";
        QTest::newRow("three bytes") << QByteArray("Man") << "TWFu";
        QTest::newRow("binary, no line breaks")
            << QByteArray(100, '\xFB') << QString(QByteArray(100, '\xFB').toBase64());
    }

    void encodesStreamsAndMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, base64);
        QBuffer* stream = openBuffer(this, bytes);
        stream->seek(1); // the whole stream counts, wherever its position is
        // The leftover error text proves that success clears the string. In the one-byte row the
        // position is already at the end of the stream, and the encoder must still find the byte.
        QString text, error = QStringLiteral("stale");
        QVERIFY(TBase64Converter::EncodeMemoryStreamToBase64(*stream, text, error));
        QCOMPARE(text, base64);
        QVERIFY(error.isEmpty());
        QVERIFY(!text.contains(QLatin1Char('\n')));

        DynamicArrayChar chars;
        QVERIFY(
            TBase64Converter::EncodePointerToBase64(bytes.constData(), quint32(bytes.size()), chars, error));
        // The array ends with a zero character that counts towards its size: "TWFu" gives 5
        // elements. A caller that takes size() as the text length gets one character too many.
        QCOMPARE(chars.size(), base64.size() + 1);
        QCOMPARE(chars.last(), u'\0');
        QCOMPARE(QString(reinterpret_cast<const QChar*>(chars.constData()), chars.size() - 1), base64);
    }

    // Emptiness means something different at each entry: a null pointer with length 0 succeeds and
    // leaves just the terminator, an empty stream is an error, and an empty file succeeds with
    // empty text. The order matters too, since the stream's error is still in the string when the
    // file is encoded and must be cleared.
    void emptyInputs()
    {
        DynamicArrayChar chars;
        QString error;
        QVERIFY(TBase64Converter::EncodePointerToBase64(nullptr, 0, chars, error));
        QCOMPARE(chars, DynamicArrayChar { u'\0' });

        QBuffer* empty = openBuffer(this);
        QString text;
        QVERIFY(!TBase64Converter::EncodeMemoryStreamToBase64(*empty, text, error));
        QCOMPARE(error, QStringLiteral("Ошибка при считывании потока"));

        QTemporaryDir dir;
        const QString emptyFile = dir.filePath(QStringLiteral("empty.bin"));
        // The temporary QFile closes at the end of this statement and leaves a file of zero length
        // behind.
        QFile(emptyFile).open(QIODevice::WriteOnly);
        text = QStringLiteral("stale");
        QVERIFY(TBase64Converter::EncodeFileToBase64(emptyFile, text, error));
        QCOMPARE(text, QString());
        QVERIFY(error.isEmpty());
    }

    void filesAreEncodedWholeOrReportedMissing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("заявка.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<lot/>");
        // Closing flushes the buffered bytes to disk; without it the encoder could read an
        // incomplete file. The six bytes give eight characters without padding.
        file.close();
        QString text, error;
        QVERIFY(TBase64Converter::EncodeFileToBase64(path, text, error));
        QCOMPARE(text, QStringLiteral("PGxvdC8+"));

        const QString missing = dir.filePath(QStringLiteral("нет.xml"));
        QVERIFY(!TBase64Converter::EncodeFileToBase64(missing, text, error));
        QCOMPARE(error, QStringLiteral("Файл ") + missing + QStringLiteral(" не найден"));

        // A folder exists but cannot be read as a file: the failure names its kind.
        QVERIFY(!TBase64Converter::EncodeFileToBase64(dir.path(), text, error));
        QVERIFY2(error.startsWith(QStringLiteral("Тип ошибки ")), qPrintable(error));
    }

    // Reading starts at 5, just past "skip:", and the line break between the groups is ignored.
    // "Man" and "Ma" are written from position 2: "12" stays, "345" is overwritten and the buffer
    // grows to 7 bytes. The position is left after the last byte written, 2 + 5 = 7.
    void decodesFromThePositionIntoThePosition()
    {
        QBuffer* input = openBuffer(this, "skip:TWFu\r\nTWE=");
        input->seek(5);
        QBuffer* output = openBuffer(this, "12345");
        output->seek(2);
        QString error;
        QVERIFY(TBase64Converter::DecodeMemoryStreamFromBase64(*input, *output, error));
        QCOMPARE(output->data(), QByteArray("12ManMa"));
        QCOMPARE(output->pos(), 7);
    }

    // Unlike a line break, a foreign character such as '*' fails the whole call. Qt's own lenient
    // decoding would skip it, so a plain fromBase64 cannot replace this. Nothing may reach the
    // output, not even the part before the bad character.
    void decodingRefusesCharactersOutsideTheAlphabet()
    {
        QBuffer* input = openBuffer(this, "TW*u");
        QBuffer* output = openBuffer(this);
        QString error;
        QVERIFY(!TBase64Converter::DecodeMemoryStreamFromBase64(*input, *output, error));
        QVERIFY2(error.startsWith(QStringLiteral("Тип ошибки EDecodingError: ")), qPrintable(error));
        QCOMPARE(output->size(), 0);
    }

    // The two texts differ in more than the separator: the signing time is held between
    // 2000-1-1T0:0:0Z and 2127-12-31T23:59:59Z, while the text without colons keeps the date as
    // given. Rows on both sides of each limit fix where the clamping starts.
    void signingTimeText_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withoutColon");
        // Milliseconds are cut, not rounded: 5.999 seconds stays 5.
        QTest::newRow("no leading zeros, milliseconds dropped")
            << QDateTime(QDate(2013, 5, 7), QTime(9, 3, 5, 999)) << "2013-5-7T9:3:5Z"
            << "2013-5-7T9_3_5Z";
        QTest::newRow("1999 becomes the first moment of 2000")
            << QDateTime(QDate(1999, 12, 31), QTime(23, 0)) << "2000-1-1T0:0:0Z"
            << "1999-12-31T23_0_0Z";
        QTest::newRow("start of 2000 unchanged")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << "2000-1-1T0:0:0Z"
            << "2000-1-1T0_0_0Z";
        QTest::newRow("last second of 2127 unchanged")
            << QDateTime(QDate(2127, 12, 31), QTime(23, 59, 59)) << "2127-12-31T23:59:59Z"
            << "2127-12-31T23_59_59Z";
        QTest::newRow("2128 is already too late")
            << QDateTime(QDate(2128, 1, 1), QTime(0, 0)) << "2127-12-31T23:59:59Z"
            << "2128-1-1T0_0_0Z";
        QTest::newRow("2200") << QDateTime(QDate(2200, 6, 1), QTime(12, 0)) << "2127-12-31T23:59:59Z"
                              << "2200-6-1T12_0_0Z";
        // A null QDateTime stands for the zero date 1899-12-30. The signing time lifts it to the
        // lower limit; the other text shows it as it is.
        QTest::newRow("zero date") << QDateTime() << "2000-1-1T0:0:0Z"
                                   << "1899-12-30T0_0_0Z";
    }

    void signingTimeText()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QFETCH(QString, withoutColon);
        QCOMPARE(TTimeManager::FormattedTimeForCS(value), text);
        QCOMPARE(TTimeManager::ConvertWithoutColon(value), withoutColon);
    }

    // The two values have the same clock fields but lie three hours apart, the second being 20:30
    // in UTC. Both must give 23:30 with a Z, so converting to UTC before formatting would break
    // this.
    void fieldsAreTakenAsGivenWithoutZoneShift()
    {
        const QDateTime utc(QDate(2013, 5, 7), QTime(23, 30), Qt::UTC);
        const QDateTime ahead(QDate(2013, 5, 7), QTime(23, 30), Qt::OffsetFromUTC, 3 * 3600);
        QCOMPARE(TTimeManager::FormattedTimeForCS(utc), QStringLiteral("2013-5-7T23:30:0Z"));
        QCOMPARE(TTimeManager::FormattedTimeForCS(ahead), QStringLiteral("2013-5-7T23:30:0Z"));
    }

    // The format gives the order of the date fields, and its "mm" is the month. The time may
    // follow after T or a blank, the Z may be absent, and missing time parts count as zero. Empty
    // text yields a null date instead of an exception.
    void readsServiceDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime moment(QDate(2024, 3, 15), QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("T and Z") << "2024-03-15T10:20:30Z"
                                 << "yyyy-mm-dd" << moment;
        QTest::newRow("blank, no Z") << "2024-03-15 10:20:30"
                                     << "yyyy-mm-dd" << moment;
        QTest::newRow("no leading zeros") << "2024-3-15T10:20:30Z"
                                          << "yyyy-mm-dd" << moment;
        QTest::newRow("date alone") << "2024-03-15"
                                    << "yyyy-mm-dd" << QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::UTC);
        QTest::newRow("hours and minutes")
            << "2024-03-15T10:20Z"
            << "yyyy-mm-dd" << QDateTime(QDate(2024, 3, 15), QTime(10, 20), Qt::UTC);
        QTest::newRow("day first") << "15-03-2024"
                                   << "dd-mm-yyyy" << QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::UTC);
        QTest::newRow("empty is the zero date") << ""
                                                << "yyyy-mm-dd" << QDateTime();
    }

    void readsServiceDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QDateTime, expected);
        const QDateTime read = TTimeManager::ConvertDateTimeStringToTDateTime(text, format);
        QCOMPARE(read, expected);
        // QDateTime equality compares moments, so a value in another zone could pass the line
        // above. Comparing the clock time as well catches that; a null date has none to compare.
        if (!expected.isNull())
            QCOMPARE(read.time(), expected.time());
    }

    // The whole text must fit the format: fields in another order, values out of range, dots for
    // hyphens and leftover text such as " UTC" are refused, not read in part.
    void refusesWhatIsNotADate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::newRow("words") << "вчера"
                               << "yyyy-mm-dd";
        QTest::newRow("day first read year first") << "15-03-2024"
                                                   << "yyyy-mm-dd";
        QTest::newRow("month 13") << "2024-13-01"
                                  << "yyyy-mm-dd";
        QTest::newRow("hour 25") << "2024-03-15T25:00:00Z"
                                 << "yyyy-mm-dd";
        QTest::newRow("trailing text") << "2024-03-15 10:20:30 UTC"
                                       << "yyyy-mm-dd";
        QTest::newRow("dots") << "15.03.2024"
                              << "dd-mm-yyyy";
    }

    void refusesWhatIsNotADate()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        // Accepts any class derived from std::exception, so the concrete type may change without
        // breaking this test.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, TTimeManager::ConvertDateTimeStringToTDateTime(text, format));
    }
};

HV_TEST_MAIN(TestBase64AndTime)
#include "tst_base64andtime.moc"
