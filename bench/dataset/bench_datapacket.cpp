// Fifty thousand rows of a view page as the dataset service sends them: reading the packet against a
// bare QXmlStreamReader scan of the same bytes, loading it into a dataset, filtering it on one lot,
// locating the last row and walking every row.
#include "BenchTimer.h"
#include "support/PeakMemory.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"

#include <QDate>
#include <QXmlStreamReader>

#include <cstdio>

using namespace dataset;

int main()
{
    constexpr int rowCount = 50000;
    DataPacket packet;
    packet.fields = { { QStringLiteral("id_good"), DataType::Integer, 0 },
        { QStringLiteral("add_good"), DataType::Integer, 0 },
        { QStringLiteral("NAME_GOOD"), DataType::String, 400 },
        { QStringLiteral("START_PRICE"), DataType::Float, 0 },
        { QStringLiteral("LOT_VALUE"), DataType::Float, 0 },
        { QStringLiteral("date_reg"), DataType::Date, 0 },
        { QStringLiteral("REASON_REJECTION"), DataType::String, 200 } };
    for (int i = 0; i < rowCount; ++i)
        packet.rows.append({ i, i % 10 == 0 ? -1 : i - i % 10,
            QStringLiteral("Пшеница продовольственная 3 класса"), 400.5 + i, 12.25,
            QDate(2026, 12, 1).addDays(i % 30), i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("")) });
    const QByteArray xml = writeDataPacket(packet);

    DataPacket read;
    const qint64 memory = testsupport::PeakMemory::of([&] { read = readDataPacket(xml); });
    read = {};
    const double readMs = bestMs(5, [&] { read = readDataPacket(xml); });
    const double scanMs = bestMs(5, [&] {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement())
                reader.attributes();
        }
    });
    ClientDataSet data;
    const double loadMs = bestMs(5, [&] { data.setData(read.fields, read.rows); });
    const double filterMs = bestMs(5, [&] {
        data.setFilter(QStringLiteral("add_good=49990"));
        data.setFilter(QString());
    });
    bool found = false;
    const double locateMs = bestMs(5, [&] { found = data.locate(u"id_good", rowCount - 1); });
    double sum = 0;
    const double walkMs = bestMs(5, [&] {
        sum = 0;
        const int field = data.fieldNo(u"START_PRICE");
        for (data.first(); !data.eof(); data.next())
            sum += data.value(field).toDouble();
    });
    if (read.rows != packet.rows || !found) {
        std::fprintf(stderr, "the packet did not read back\n");
        return 1;
    }
    std::printf(
        "%d rows, %.1f MB packet: read %.1f ms (QXmlStreamReader scan %.1f ms, time ratio %.2f, speed "
        "%.2f of the bare scan, goal >= 0.77), peak memory %.2f bytes per byte of packet, load %.1f ms, "
        "filter and unfilter %.1f ms, locate last %.1f ms, walk %.1f ms\n",
        rowCount, double(xml.size()) / (1024 * 1024), readMs, scanMs, readMs / scanMs, scanMs / readMs,
        double(memory) / double(xml.size()), loadMs, filterMs, locateMs, walkMs);
    return 0;
}
