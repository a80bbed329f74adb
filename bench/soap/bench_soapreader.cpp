// Reading a 10 MB response into values against a bare QXmlStreamReader scan of the same bytes.
#include "BenchTimer.h"

#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QXmlStreamReader>

#include <cstdio>

int main()
{
    QStringList rows;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 10 * 1024 * 1024; ++i) {
        rows.append(QStringLiteral("%1;Пшеница 3 класса;%2;1 000,50").arg(i).arg(i * 7));
        bytes += rows.last().toUtf8().size() + 14;
    }
    const QByteArray xml = soap::writeResponse(
        { QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader"), QStringLiteral("GetNsiData2") },
        { { QStringLiteral("return"), soap::SoapValue::fromStringList(rows) },
            { QStringLiteral("sRezult"), soap::SoapValue::fromString(QStringLiteral("OK")) } });

    qsizetype items = 0;
    const double readerMs
        = bestMs(5, [&] { items = soap::readEnvelope(xml).returnValue().toStringList().size(); });
    qsizetype tokens = 0;
    const double scanMs = bestMs(5, [&] {
        QXmlStreamReader reader(xml);
        tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    });
    if (items != rows.size()) {
        std::fprintf(stderr, "read %lld of %lld items\n", qlonglong(items), qlonglong(rows.size()));
        return 1;
    }
    std::printf("read %.1f MB response (%lld items): readEnvelope %.1f ms, QXmlStreamReader scan %.1f ms "
                "(%lld tokens), ratio %.2f\n",
        double(xml.size()) / (1024 * 1024), qlonglong(items), readerMs, scanMs, qlonglong(tokens),
        readerMs / scanMs);
    return 0;
}
