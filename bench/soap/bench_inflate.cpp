// Inflation of a compressed response against zlib's own one-shot uncompress() of the same buffer.
#include "BenchTimer.h"

#include "soap/CompressHelper.h"

#include <QByteArray>

#include <cstdio>
#include <zlib.h>

int main()
{
    QByteArray plain;
    for (int i = 0; plain.size() < 32 * 1024 * 1024; ++i)
        plain += "<item xsi:type=\"xsd:string\">Лот " + QByteArray::number(i)
            + ": пшеница продовольственная</item>\n";

    QByteArray compressed(qsizetype(compressBound(uLong(plain.size()))), '\0');
    uLongf compressedSize = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
        reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    compressed.resize(qsizetype(compressedSize));

    QByteArray ours;
    const double oursMs = bestMs(5, [&] { ours = InflateStream(compressed, qint64(1) << 30); });
    // uncompress() needs its output allocated by the caller and the size known in advance; it gets a
    // fresh buffer each run as InflateStream does, so both pay for the same memory.
    QByteArray theirs;
    const double zlibMs = bestMs(5, [&] {
        theirs = QByteArray(plain.size(), Qt::Uninitialized);
        uLongf size = uLongf(theirs.size());
        uncompress(reinterpret_cast<Bytef*>(theirs.data()), &size,
            reinterpret_cast<const Bytef*>(compressed.constData()), uLong(compressed.size()));
    });
    if (ours != plain || theirs != plain) {
        std::fprintf(stderr, "inflation gave other bytes\n");
        return 1;
    }
    const double mb = double(plain.size()) / (1024 * 1024);
    std::printf("inflate %.1f MB (from %.1f MB): InflateStream %.1f ms (%.0f MB/s), zlib uncompress %.1f ms "
                "(%.0f MB/s), ratio %.2f\n",
        mb, double(compressed.size()) / (1024 * 1024), oursMs, mb / oursMs * 1000, zlibMs, mb / zlibMs * 1000,
        oursMs / zlibMs);
    return 0;
}
