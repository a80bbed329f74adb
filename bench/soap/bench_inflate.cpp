// Inflation of a compressed answer against zlib's own one-shot uncompress() of the same bytes, which
// is told the size in advance: the floor. Answers of 10 MB that compress as real ones do (12 and
// about 30 times); each run of either side inflates into fresh memory. Interleaved after a warm-up.
#include "BenchCompare.h"

#include "soap/CompressHelper.h"

#include <QByteArray>

#include <cstdio>
#include <zlib.h>

namespace {

// Rows of a dataset answer; `variety` sets how much the values differ from row to row, and so how
// well the answer compresses.
QByteArray answer(qsizetype size, int variety)
{
    static const char* const names[]
        = { "Пшеница продовольственная 3 класса", "Рожь", "Ячмень пивоваренный", "Овес", "Кукуруза", "Рапс" };
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><DATAPACKET Version=\"2.0\"><ROWDATA>\n";
    quint32 x = 12345;
    for (int i = 0; xml.size() < size; ++i) {
        x = (x * 1103515245u + 12345u) & 0x7fffffffu;
        xml += "<ROW id_good=\"" + QByteArray::number(100000 + i) + "\" add_good=\""
            + QByteArray::number(100000 + i - i % 10) + "\" NAME_GOOD=\"" + names[x % (variety > 10 ? 6 : 2)]
            + "\" START_PRICE=\"" + QByteArray::number((x >> 4) % quint32(variety)) + ".50\" LOT_VALUE=\""
            + QByteArray::number(variety > 10 ? (x >> 12) % 100 : 12) + "\" date_reg=\"202612"
            + QByteArray::number(variety > 10 ? 10 + x % 18 : 17) + "\" REASON_REJECTION=\""
            + (x % 7 || variety <= 10 ? "" : "Лот снят с торгов") + "\" VAT=\"20\"/>\n";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

void compareOn(const char* goal, const QByteArray& plain)
{
    QByteArray compressed(qsizetype(compressBound(uLong(plain.size()))), '\0');
    uLongf compressedSize = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
        reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    compressed.resize(qsizetype(compressedSize));

    bool same = true;
    const bench::Comparison c = bench::interleave(
        3, 31,
        [&] {
            QByteArray ours;
            const double ms = bench::elapsedMs([&] { ours = InflateStream(compressed, qint64(1) << 30); });
            same = same && ours == plain;
            return ms;
        },
        [&] {
            QByteArray theirs;
            const double ms = bench::elapsedMs([&] {
                theirs = QByteArray(plain.size(), Qt::Uninitialized);
                uLongf size = uLongf(theirs.size());
                uncompress(reinterpret_cast<Bytef*>(theirs.data()), &size,
                    reinterpret_cast<const Bytef*>(compressed.constData()), uLong(compressed.size()));
            });
            same = same && theirs == plain;
            return ms;
        });
    if (!same)
        qFatal("inflation gave other bytes");
    const QByteArray name = QByteArray(goal) + " (" + QByteArray::number(plain.size() / (1024 * 1024))
        + " MB, compressed " + QByteArray::number(double(plain.size()) / double(compressed.size()), 'f', 0)
        + "x)";
    bench::printRatioGoal(name.constData(), c, 1.05, "InflateStream", "zlib uncompress");
}

} // namespace

int main()
{
    compareOn("inflate", answer(10 * 1024 * 1024, 1000));
    compareOn("inflate", answer(10 * 1024 * 1024, 3));
    return 0;
}
