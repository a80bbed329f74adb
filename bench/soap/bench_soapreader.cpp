// Reading SOAP answers into values against a bare QXmlStreamReader scan of the same bytes,
// interleaved round by round after a warm-up, with the peak memory the reading takes per byte of
// answer. Goals: at least 0.7 of the bare speed, at most 3 bytes of memory per byte of answer.
#include "BenchCompare.h"
#include "support/PeakMemory.h"

#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QXmlStreamReader>

#include <cstdio>

namespace {

QByteArray answerOf(const QStringList& rows)
{
    return soap::writeResponse(
        { QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader"), QStringLiteral("GetNsiData2") },
        { { QStringLiteral("return"), soap::SoapValue::fromStringList(rows) },
            { QStringLiteral("sRezult"), soap::SoapValue::fromString(QStringLiteral("OK")) } });
}

// Prints its goal lines; false when the answer did not read back.
bool measure(const std::string& label, const QByteArray& xml, qsizetype rows)
{
    qsizetype items = 0;
    const qint64 memory = testsupport::PeakMemory::of(
        [&] { items = soap::readEnvelope(xml).returnValue().toStringList().size(); });
    const bench::Comparison c = bench::interleave(
        2, 21,
        [&] {
            return bench::elapsedMs(
                [&] { items = soap::readEnvelope(xml).returnValue().toStringList().size(); });
        },
        [&] {
            return bench::elapsedMs([&] {
                QXmlStreamReader reader(xml);
                while (!reader.atEnd())
                    reader.readNext();
            });
        });
    if (items != rows) {
        std::fprintf(
            stderr, "%s: read %lld of %lld items\n", label.c_str(), qlonglong(items), qlonglong(rows));
        return false;
    }
    const std::string name = label + " (" + bench::number(double(xml.size()) / (1024 * 1024), 1) + " MB, "
        + std::to_string(items) + " items)";
    bench::printGoal(name + ", speed of the bare scan", "speed", 1 / c.ratio(), bench::Goal::atLeast(0.7), "",
        bench::sidesText(c, "readEnvelope", "QXmlStreamReader scan", "ms"));
    bench::printGoal(name + ", peak memory", "bytes per byte of answer", double(memory) / double(xml.size()),
        bench::Goal::atMost(3), "", "the growth of the resident memory at its peak while reading");
    return true;
}

} // namespace

int main()
{
    QStringList rows;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 10 * 1024 * 1024; ++i) {
        rows.append(QStringLiteral("%1;Пшеница 3 класса;%2;1 000,50").arg(i).arg(i * 7));
        bytes += rows.last().toUtf8().size() + 14;
    }
    QStringList small;
    for (int i = 0; i < 400000; ++i)
        small.append(QString::number(100000 + i));
    const bool ok = measure("rows of a list", answerOf(rows), rows.size())
        && measure("many small elements", answerOf(small), small.size());
    return ok ? 0 : 1;
}
