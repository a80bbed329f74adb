// Reading SOAP answers into values against a bare QXmlStreamReader scan of the same bytes,
// interleaved round by round after a warm-up, with the peak memory the reading takes per byte of
// answer, for every shape of answer that weighs most per byte: items as small as XML writes them, in
// arrays that declare their type and in arrays that do not, and structs of many small fields. Goals:
// at least 0.7 of the bare speed, at most 3 bytes of memory per byte of answer (the values read, kept
// until measured).
#include "BenchCompare.h"
#include "support/PeakMemory.h"
#include "support/SoapAnswerShapes.h"

#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QXmlStreamReader>

#include <cstdio>

namespace {

using testsupport::SoapAnswerShape;

QByteArray answerOf(const QStringList& rows)
{
    return soap::writeResponse(
        { QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader"), QStringLiteral("GetNsiData2") },
        { { QStringLiteral("return"), soap::SoapValue::fromStringList(rows) },
            { QStringLiteral("sRezult"), soap::SoapValue::fromString(QStringLiteral("OK")) } });
}

qsizetype itemsOf(const soap::SoapMessage& message)
{
    const soap::SoapValue value = message.returnValue();
    return value.kind() == soap::SoapValue::Kind::Array ? value.items().size() : value.members().size();
}

// Prints the goal lines of one answer; false when the answer did not read back.
bool measure(const std::string& label, const QByteArray& xml, qsizetype rows)
{
    qint64 memory = 0;
    qsizetype items = 0;
    {
        soap::SoapMessage message;
        const testsupport::PeakMemory peak;
        message = soap::readEnvelope(xml);
        memory = peak.growthBytes();
        items = itemsOf(message);
    }
    const bench::Comparison times = bench::interleave(
        2, 21, [&] { return bench::elapsedMs([&] { soap::readEnvelope(xml); }); },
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
    bench::printGoal(name + ", speed of the bare scan", "speed", 1 / times.ratio(), bench::Goal::atLeast(0.7),
        "", bench::sidesText(times, "readEnvelope", "QXmlStreamReader scan", "ms"));
    bench::printGoal(name + ", peak memory", "bytes per byte of answer", double(memory) / double(xml.size()),
        bench::Goal::atMost(3), "", "the growth of the resident memory at its peak while reading");
    return true;
}

bool measure(const char* label, SoapAnswerShape shape)
{
    const testsupport::SoapAnswer answer = testsupport::soapAnswerOf(shape, 8 * 1024 * 1024);
    return measure(label, answer.xml, answer.items);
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
    bool ok = measure("rows of a list", answerOf(rows), rows.size());
    ok = measure("typed small items", answerOf(small), small.size()) && ok;
    ok = measure("declared array, empty items", SoapAnswerShape::DeclaredEmptyItems) && ok;
    ok = measure("undeclared array, empty items", SoapAnswerShape::UndeclaredEmptyItems) && ok;
    ok = measure("declared array, text items", SoapAnswerShape::DeclaredTextItems) && ok;
    ok = measure("undeclared array, text items", SoapAnswerShape::UndeclaredTextItems) && ok;
    ok = measure("struct of many small fields", SoapAnswerShape::StructOfManyFields) && ok;
    ok = measure("structs of small fields", SoapAnswerShape::StructsOfSmallFields) && ok;
    return ok ? 0 : 1;
}
