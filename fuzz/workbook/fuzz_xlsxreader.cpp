// The .xlsx reader on arbitrary bytes: nothing but WorkbookError escapes, within small bounds.
#include "workbook/WorkbookError.h"
#include "workbook/XlsxReader.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <array>
#include <cstdint>

namespace {

quint32 crc32Of(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A zip of stored (uncompressed) entries, so the fuzzer's bytes reach the XML readers as they are.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& parts)
{
    QByteArray zip;
    QByteArray directory;
    for (const auto& [name, bytes] : parts) {
        const quint32 offset = quint32(zip.size());
        const quint32 crc = crc32Of(bytes);
        QByteArray common;
        put16(common, 20); // version needed
        put16(common, 0); // flags
        put16(common, 0); // stored
        put32(common, 0); // time and date
        put32(common, crc);
        put32(common, quint32(bytes.size()));
        put32(common, quint32(bytes.size()));
        put16(common, quint32(name.size()));
        put16(common, 0); // extra field
        zip += QByteArray("PK\x03\x04", 4) + common + name + bytes;
        directory += QByteArray("PK\x01\x02", 4);
        put16(directory, 20); // version made by
        directory += common;
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory + QByteArray("PK\x05\x06", 4);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, quint32(parts.size()));
    put16(zip, quint32(parts.size()));
    put32(zip, quint32(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

// A workbook whose sheet, shared strings or styles part is `part` (which one: `which`).
QByteArray workbookAround(int which, const QByteArray& part)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                             "<c r=\"B1\" s=\"1\"><v>46373.5</v></c></row></sheetData></worksheet>";
    const QByteArray strings = "<sst><si><t>a</t></si></sst>";
    const QByteArray styles
        = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    return storedZip({
        { "_rels/.rels",
            "<Relationships><Relationship Id=\"r\" Type=\"" + rel
                + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" },
        { "xl/workbook.xml",
            "<workbook xmlns:r=\"" + rel + "\"><sheets><sheet r:id=\"s\"/></sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"s\" Type=\"" + rel
                + "/worksheet\" Target=\"sheet.xml\"/><Relationship Id=\"t\" Type=\"" + rel
                + "/sharedStrings\" Target=\"strings.xml\"/><Relationship Id=\"y\" Type=\"" + rel
                + "/styles\" Target=\"styles.xml\"/></Relationships>" },
        { "xl/sheet.xml", which == 1 ? part : sheet },
        { "xl/strings.xml", which == 2 ? part : strings },
        { "xl/styles.xml", which == 3 ? part : styles },
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses what the rest is: the whole package, or the sheet, shared strings or
    // styles part inside a well-formed package (random bytes seldom make a zip).
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size >= 1) {
        const int which = data[0] % 4;
        bytes = bytes.sliced(1);
        if (which != 0)
            bytes = workbookAround(which, bytes);
    }
    workbook::ReadLimits limits;
    limits.partBytes = 1024 * 1024;
    limits.rows = 1000;
    limits.sharedStrings = 1000;
    limits.columns = 8;
    try {
        const workbook::SheetText sheet = workbook::readXlsx(bytes, limits, QStringLiteral("fuzz.xlsx"));
        for (const workbook::SheetText::Row& row : sheet.rows())
            for (int column = 1; column <= 8; ++column)
                (void)sheet.cell(row.number, column);
    } catch (const workbook::WorkbookError&) {
    }
    return 0;
}
