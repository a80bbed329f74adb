// Reading SOAP answers into values against a bare QXmlStreamReader scan of the same bytes, with the
// peak memory the reading takes per byte of answer. Goals: at least 0.7 of the bare speed, at most
// 3 bytes of memory per byte of answer.
#include "BenchTimer.h"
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

// Prints one line; false when the answer did not read back.
bool measure(const char* label, const QByteArray& xml, qsizetype rows)
{
    qsizetype items = 0;
    const qint64 memory = testsupport::PeakMemory::of(
        [&] { items = soap::readEnvelope(xml).returnValue().toStringList().size(); });
    const double readerMs
        = bestMs(5, [&] { items = soap::readEnvelope(xml).returnValue().toStringList().size(); });
    const double scanMs = bestMs(5, [&] {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
    });
    if (items != rows) {
        std::fprintf(stderr, "%s: read %lld of %lld items\n", label, qlonglong(items), qlonglong(rows));
        return false;
    }
    std::printf("%s: %.1f MB answer, %lld items: readEnvelope %.1f ms, QXmlStreamReader scan %.1f ms, "
                "time ratio %.2f (speed %.2f of the bare scan, goal >= 0.70), peak memory %.2f bytes per "
                "byte of answer (goal <= 3)\n",
        label, double(xml.size()) / (1024 * 1024), qlonglong(items), readerMs, scanMs, readerMs / scanMs,
        scanMs / readerMs, double(memory) / double(xml.size()));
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
