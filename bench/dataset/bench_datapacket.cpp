// Fifty thousand rows of a view page as the dataset service sends them: reading the packet against a
// bare QXmlStreamReader pass over the same bytes that reads every element's attributes, interleaved
// round by round after a warm-up; then loading it into a dataset, filtering it on one lot, locating
// the last row and walking every row.
//
// The peak memory of reading is set against a floor that keeps the same values in the same row
// shape: a bare QXmlStreamReader pass that takes each row's attributes by field, turns each into the
// field's value (as the packet's own wire rules read it) and keeps the rows as a list of records.
#include "BenchCompare.h"
#include "support/PeakMemory.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "dataset/DataPacketValues.h"

#include <QDate>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace dataset;

namespace {

// The floor: the rows of the packet, each a record of its fields' values, read by a bare pass.
QList<Record> bareRows(const QByteArray& xml, const QList<FieldDef>& fields)
{
    QList<Record> rows;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != u"ROW")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        Record row(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const QStringView text = attributes.value(fields[i].name);
            if (!text.isNull())
                row[i] = packet::parseValue(text, fields[i].type).value_or(QVariant());
        }
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    // Interleaved rounds: 21, or as many as the first argument says (a profiler's run takes one).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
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
    QList<Record> floorRows;
    // Each side's peak, a few times over, interleaved; the values stay until measured.
    const bench::Comparison memory = bench::interleave(
        1, 7,
        [&] {
            const double peak = double(testsupport::PeakMemory::of([&] { read = readDataPacket(xml); }));
            read = {};
            return peak;
        },
        [&] {
            const double peak
                = double(testsupport::PeakMemory::of([&] { floorRows = bareRows(xml, packet.fields); }));
            if (floorRows != packet.rows)
                qFatal("the bare pass did not read the rows back");
            floorRows = {};
            return peak;
        });
    // The goal is on each side's processor time, its own work alone on a shared machine; the wall
    // time is printed beside it.
    std::vector<double> readWall;
    std::vector<double> scanWall;
    auto cpuOf = [](std::vector<double>& wall, const bench::Timing& t) {
        wall.push_back(t.wallMs);
        return t.cpuMs;
    };
    const int warmup = argc > 1 ? 0 : 3;
    const bench::Comparison reading = bench::interleave(
        warmup, rounds, [&] { return cpuOf(readWall, bench::timed([&] { read = readDataPacket(xml); })); },
        [&] {
            return cpuOf(scanWall, bench::timed([&] {
                QXmlStreamReader reader(xml);
                while (!reader.atEnd()) {
                    reader.readNext();
                    if (reader.isStartElement())
                        reader.attributes();
                }
            }));
        });
    if (read.rows != packet.rows) {
        std::fprintf(stderr, "the packet did not read back\n");
        return 1;
    }
    const std::string size
        = std::to_string(rowCount) + " rows, " + bench::number(double(xml.size()) / (1024 * 1024), 1) + " MB";
    bench::printRatioGoal("data packet read (" + size + "), processor time", reading, 1.3, "readDataPacket",
        "QXmlStreamReader pass with attributes");
    const bench::Comparison wall { { readWall.begin() + warmup, readWall.end() },
        { scanWall.begin() + warmup, scanWall.end() } };
    bench::printRatioFigures("data packet read (" + size + "), wall time", wall, "readDataPacket",
        "QXmlStreamReader pass with attributes");

    // The dataset's own steps, each the median of a few runs.
    auto medianMs = [](auto work) {
        std::vector<double> runs;
        for (int i = 0; i < 7; ++i)
            runs.push_back(bench::elapsedMs(work));
        return bench::spreadOf(runs).median;
    };
    ClientDataSet data;
    const double loadMs = medianMs([&] { data.setData(read.fields, read.rows); });
    const double filterMs = medianMs([&] {
        data.setFilter(QStringLiteral("add_good=49990"));
        data.setFilter(QString());
    });
    bool found = false;
    const double locateMs = medianMs([&] { found = data.locate(u"id_good", rowCount - 1); });
    double sum = 0;
    const double walkMs = medianMs([&] {
        sum = 0;
        const int field = data.fieldNo(u"START_PRICE");
        for (data.first(); !data.eof(); data.next())
            sum += data.value(field).toDouble();
    });
    if (!found) {
        std::fprintf(stderr, "the last row was not found\n");
        return 1;
    }
    bench::printRatioGoal("data packet read (" + size + "), peak memory", memory, 1.3, "readDataPacket",
        "bare pass keeping the same rows", "bytes");
    bench::printFigures("data packet (" + size + ")",
        "peak memory of reading " + bench::number(memory.spreadA().median / double(xml.size()), 2)
            + " bytes per byte of packet (the bare pass's: "
            + bench::number(memory.spreadB().median / double(xml.size()), 2) + "), load "
            + bench::number(loadMs, 1) + " ms, filter and unfilter " + bench::number(filterMs, 1)
            + " ms, locate last " + bench::number(locateMs, 1) + " ms, walk " + bench::number(walkMs, 1)
            + " ms (medians)");
    return 0;
}
