// Reading SOAP answers into values against a bare QXmlStreamReader scan of the same bytes, with the
// peak memory the reading takes per byte of answer, for every shape of answer that weighs most per
// byte: items as small as XML writes them, in arrays that declare their type and in arrays that do
// not, and structs of many small fields. Goals: at least 0.7 of the bare speed (a time ratio of at
// most 1.43), at most 3 bytes of memory per byte of answer (the values read, kept until measured).
#include "BenchCompare.h"
#include "support/PeakMemory.h"
#include "support/SoapAnswerShapes.h"

#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QXmlStreamReader>

#include <cstdio>

namespace {

using testsupport::SoapAnswerShape;

// At least 0.7 of the bare scan's speed: at most 1/0.7 of its time.
constexpr double timeGoal = 1 / 0.7;
constexpr double memoryGoal = 3;

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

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
bool measure(const char* label, const QByteArray& xml, qsizetype rows)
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
        1, 6, [&] { return bench::elapsedMs([&] { soap::readEnvelope(xml); }); },
        [&] {
            return bench::elapsedMs([&] {
                QXmlStreamReader reader(xml);
                while (!reader.atEnd())
                    reader.readNext();
            });
        });
    if (items != rows) {
        std::fprintf(stderr, "%s: read %lld of %lld items\n", label, qlonglong(items), qlonglong(rows));
        return false;
    }
    const double perByte = double(memory) / double(xml.size());
    std::printf("goal soapreader memory, %s: %.2f bytes per byte of answer (goal <= %.0f): %s | %.1f MB "
                "answer, %lld items, peak %.1f MB\n",
        label, perByte, memoryGoal, verdict(perByte <= memoryGoal), double(xml.size()) / (1024 * 1024),
        qlonglong(items), double(memory) / (1024 * 1024));
    const QByteArray speedGoal = "soapreader time, " + QByteArray(label);
    bench::printRatioGoal(speedGoal.constData(), times, timeGoal, "readEnvelope", "QXmlStreamReader scan");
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
