// Reading SOAP answers as the callers read them: the answer read and its values taken the way the
// data module's calls take them (the return part's toStringList(), a struct's members by name, the
// var part's text), kept as the callers keep them, against a bare QXmlStreamReader pass over the
// same bytes that collects the same values into the same containers (references resolved). Every
// shape of answer that weighs most per byte is read: items as small as XML writes them, in arrays
// that declare their type and in arrays that do not, arrays whose items are references to elements
// after the answer (multi-ref), and structs of many small fields. The two sides are interleaved
// round by round after a warm-up, in time and in peak memory (the values kept until measured). Each
// peak is measured in a child process forked for it, so that every measurement starts from the same
// state of the allocator, whatever the earlier ones left behind; and every run lays out its memory
// alike (see main).
#include "BenchCompare.h"
#include "support/PeakMemory.h"
#include "support/SoapAnswerShapes.h"

#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"

#include <QHash>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::SoapAnswerShape;

QByteArray answerOf(const QStringList& rows)
{
    return soap::writeResponse(
        { QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader"), QStringLiteral("GetNsiData2") },
        { { QStringLiteral("return"), soap::SoapValue::fromStringList(rows) },
            { QStringLiteral("sRezult"), soap::SoapValue::fromString(QStringLiteral("OK")) } });
}

// What a caller keeps of an answer: the values of its return part and its var part.
struct Taken {
    QStringList values;
    QString rezult;
};

const QStringView smallFields[] = { u"a", u"b", u"c", u"d" };

// As the data module's calls take it.
Taken takenByCaller(const QByteArray& xml, SoapAnswerShape shape)
{
    const soap::SoapMessage message = soap::readEnvelope(xml);
    Taken taken;
    if (shape == SoapAnswerShape::StructsOfSmallFields) {
        for (const soap::SoapMember& item : message.returnValue().members()) {
            for (QStringView field : smallFields)
                taken.values.append(item.value.member(field).toString());
        }
    } else {
        taken.values = message.returnValue().toStringList();
    }
    taken.rezult = message.part(u"sRezult").toString();
    return taken;
}

// The floor: one pass of a bare reader collecting the same values into the same containers.
Taken takenByBarePass(const QByteArray& xml)
{
    Taken taken;
    QXmlStreamReader reader(xml);
    QList<QString> references; // the ids the items refer to, in order
    QHash<QString, QString> referenced; // id to the text of its element
    int depth = 0;
    int returnDepth = -1;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = reader.name();
            if (name == u"return") {
                returnDepth = depth;
            } else if (name == u"sRezult") {
                taken.rezult = reader.readElementText();
                --depth;
            } else if (returnDepth > 0 && depth == returnDepth + 1) {
                const QStringView href = reader.attributes().value(QLatin1String("href"));
                if (!href.isEmpty()) {
                    references.append(href.mid(1).toString());
                    reader.skipCurrentElement();
                    --depth;
                } else if (reader.readNext() == QXmlStreamReader::StartElement) {
                    // An item that is a struct: its fields' texts in order.
                    ++depth;
                    while (reader.isStartElement()) {
                        taken.values.append(reader.readElementText());
                        reader.readNextStartElement();
                    }
                    depth -= 2;
                } else {
                    QString text;
                    while (!reader.isEndElement()) {
                        text += reader.text();
                        reader.readNext();
                    }
                    taken.values.append(text);
                    --depth;
                }
            } else if (returnDepth < 0 && reader.attributes().hasAttribute(QLatin1String("id"))) {
                const QString id = reader.attributes().value(QLatin1String("id")).toString();
                referenced.insert(id, reader.readElementText());
                --depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == returnDepth)
                returnDepth = -1;
            --depth;
            break;
        default: break;
        }
    }
    if (reader.hasError())
        qFatal("the bare pass failed: %s", qPrintable(reader.errorString()));
    for (const QString& id : std::as_const(references))
        taken.values.append(referenced.value(id));
    return taken;
}

// How far running the work raises the resident memory at its peak, what it returns kept until
// measured, in bytes; measured in a child process forked for it (this process is single-threaded,
// so a child may run anything).
template<typename Work> double peakInChild(Work work)
{
    int fds[2];
    if (pipe(fds) != 0)
        qFatal("no pipe: %s", std::strerror(errno));
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        qFatal("no child: %s", std::strerror(errno));
    if (child == 0) {
        close(fds[0]);
        // On one processor: the kernel counts resident pages per processor and sums them lazily,
        // up to a megabyte off when the pages were touched on several.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
        const testsupport::PeakMemory memory;
        const auto kept = work();
        const qint64 bytes = memory.growthBytes();
        _exit(write(fds[1], &bytes, sizeof bytes) == sizeof bytes ? 0 : 1);
    }
    close(fds[1]);
    qint64 bytes = -1;
    const bool got = read(fds[0], &bytes, sizeof bytes) == sizeof bytes;
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the child measuring a peak failed");
    return double(bytes);
}

// Prints the goal lines of one answer; false when either side did not read it back.
bool measure(const std::string& label, const QByteArray& xml, SoapAnswerShape shape, qsizetype values)
{
    {
        const Taken caller = takenByCaller(xml, shape);
        const Taken bare = takenByBarePass(xml);
        if (caller.values.size() != values || caller.values != bare.values || caller.rezult != bare.rezult) {
            std::fprintf(stderr, "%s: the caller took %lld values, the bare pass %lld, of %lld\n",
                label.c_str(), qlonglong(caller.values.size()), qlonglong(bare.values.size()),
                qlonglong(values));
            return false;
        }
    }
    const bench::Comparison memory = bench::interleave(
        1, 5, [&] { return peakInChild([&] { return takenByCaller(xml, shape); }); },
        [&] { return peakInChild([&] { return takenByBarePass(xml); }); });
    const bench::Comparison times = bench::interleave(
        2, 21, [&] { return bench::elapsedMs([&] { takenByCaller(xml, shape); }); },
        [&] { return bench::elapsedMs([&] { takenByBarePass(xml); }); });
    const std::string name = label + " (" + bench::number(double(xml.size()) / (1024 * 1024), 1) + " MB, "
        + std::to_string(values) + " values)";
    bench::printRatioGoal(name + ", time", times, 1.43, "read and taken as the callers take it",
        "bare pass collecting the same values");
    bench::printRatioGoal(name + ", peak memory", memory, 1.3, "read and taken as the callers take it",
        "bare pass collecting the same values", "bytes");
    return true;
}

bool measure(const char* label, SoapAnswerShape shape)
{
    const testsupport::SoapAnswer answer = testsupport::soapAnswerOf(shape, 8 * 1024 * 1024);
    const qsizetype values = shape == SoapAnswerShape::StructsOfSmallFields ? answer.items * 4 : answer.items;
    return measure(label, answer.xml, shape, values);
}

} // namespace

int main(int, char* argv[])
{
    // The peaks repeat from run to run only where the allocator's blocks land at the same addresses
    // and hashes keep the same seed: the benchmark runs itself again without address randomisation
    // (as setarch -R does), and fixes the seed. Should the first fail, it measures as it is.
    const int persona = personality(0xffffffff);
    if (persona != -1 && !(persona & ADDR_NO_RANDOMIZE) && personality(persona | ADDR_NO_RANDOMIZE) != -1)
        execv("/proc/self/exe", argv);
    QHashSeed::setDeterministicGlobalSeed();
    QStringList rows;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 10 * 1024 * 1024; ++i) {
        rows.append(QStringLiteral("%1;Пшеница 3 класса;%2;1 000,50").arg(i).arg(i * 7));
        bytes += rows.last().toUtf8().size() + 14;
    }
    QStringList small;
    for (int i = 0; i < 400000; ++i)
        small.append(QString::number(100000 + i));
    bool ok = measure("rows of a list", answerOf(rows), SoapAnswerShape::DeclaredTextItems, rows.size());
    ok = measure("typed small items", answerOf(small), SoapAnswerShape::DeclaredTextItems, small.size())
        && ok;
    ok = measure("declared array, empty items", SoapAnswerShape::DeclaredEmptyItems) && ok;
    ok = measure("undeclared array, empty items", SoapAnswerShape::UndeclaredEmptyItems) && ok;
    ok = measure("declared array, text items", SoapAnswerShape::DeclaredTextItems) && ok;
    ok = measure("undeclared array, text items", SoapAnswerShape::UndeclaredTextItems) && ok;
    ok = measure("struct of many small fields", SoapAnswerShape::StructOfManyFields) && ok;
    ok = measure("structs of small fields", SoapAnswerShape::StructsOfSmallFields) && ok;
    ok = measure("array of referenced items (multi-ref)", SoapAnswerShape::MultiRefItems) && ok;
    return ok ? 0 : 1;
}
