/*
 * Builds the bytes of an .xls file from cells and switches that the chained setters only collect.
 * The work happens in bytes(): it writes the cells as records, gathers their strings into the
 * shared table, puts the workbook-wide records before the sheets and then fills in where each
 * sheet starts. The finished stream is wrapped in a compound file with its own sector tables.
 * Numbers are little-endian throughout, and bytes() changes no state, so it can be called again
 * after more cells are added.
 */
#include "XlsBuilder.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

// Low byte first: 0x0809 becomes 09 08. Bits above the sixteenth are dropped, so callers pass
// values that fit.
void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Frames a body with its type and length. No CONTINUE records are made, so a body, the
// shared-string table included, has to stay within the 8224 bytes that BIFF8 allows one record.
QByteArray record(quint16 type, const QByteArray& body)
{
    QByteArray out;
    put16(out, type);
    put16(out, quint32(body.size()));
    return out + body;
}

// Opens a substream: bytes() passes 0x0005 for the workbook-wide part and 0x0010 for a sheet, and
// closes each with an empty 0x000A record.
QByteArray bof(quint16 kind)
{
    QByteArray body;
    put16(body, 0x0600); // BIFF8
    put16(body, kind);
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    put32(body, 0);
    put32(body, 6);
    return record(0x0809, body);
}

// A string of the shared-string table: 16-bit length, flags (UTF-16), the characters.
QByteArray unicodeString(const QString& text)
{
    QByteArray out;
    put16(out, quint32(text.size()));
    out.append(char(1));
    for (const QChar c : text)
        put16(out, c.unicode());
    return out;
}

// The three fields and 14 zero bytes make the 20-byte body of a BIFF8 cell format; only the number
// format differs between the two that are written.
QByteArray xf(quint16 format)
{
    QByteArray body;
    put16(body, 0); // font
    put16(body, format); // number format
    put16(body, 0x0001); // locked cell
    body.append(QByteArray(14, '\0'));
    return record(0x00E0, body);
}

// One 128-byte entry. The name field takes 64 bytes, so a name can have 31 characters and its
// terminating zero.
QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name[i].unicode(), entry.data() + 2 * i);
    // The length is in bytes and counts the terminating zero: "Workbook" gives (8 + 1) * 2 = 18.
    qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), entry.data() + 0x40);
    entry[0x42] = char(type);
    entry[0x43] = char(1); // black
    // No left or right sibling: the root has a single child, so the tree needs no further links.
    qToLittleEndian<quint32>(0xFFFFFFFFu, entry.data() + 0x44);
    qToLittleEndian<quint32>(0xFFFFFFFFu, entry.data() + 0x48);
    qToLittleEndian<quint32>(child, entry.data() + 0x4C);
    qToLittleEndian<quint32>(start, entry.data() + 0x74);
    qToLittleEndian<quint32>(size, entry.data() + 0x78);
    return entry;
}

QByteArray compoundHeader(quint32 miniTableSectors)
{
    constexpr quint32 endOfChain = 0xFFFFFFFEu;
    QByteArray header(512, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x003E, header.data() + 0x18);
    qToLittleEndian<quint16>(0x0003, header.data() + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, header.data() + 0x1C);
    // Sizes are given as powers of two: 2^9 = 512 bytes for a sector and 2^6 = 64 for a mini
    // sector, the units compoundFile pads to.
    qToLittleEndian<quint16>(9, header.data() + 0x1E);
    qToLittleEndian<quint16>(6, header.data() + 0x20);
    qToLittleEndian<quint32>(1, header.data() + 0x2C); // one allocation-table sector
    qToLittleEndian<quint32>(1, header.data() + 0x30); // the directory
    qToLittleEndian<quint32>(4096, header.data() + 0x38);
    // The mini stream's table sits in sector 2 when there is one, which must agree with the layout
    // in compoundFile.
    qToLittleEndian<quint32>(miniTableSectors > 0 ? 2 : endOfChain, header.data() + 0x3C);
    qToLittleEndian<quint32>(miniTableSectors, header.data() + 0x40);
    qToLittleEndian<quint32>(endOfChain, header.data() + 0x44);
    // The list of allocation-table sectors: the first slot names sector 0, the other 108 are
    // marked free.
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i == 0 ? 0u : 0xFFFFFFFFu, header.data() + 0x4C + 4 * i);
    return header;
}

// Fills up with zeros to a multiple of the unit, and to one whole unit for empty input. For 700
// bytes and a unit of 512 that is (700 + 511) / 512 = 2 units, so 324 zeros are added.
QByteArray padded(QByteArray bytes, qsizetype unit)
{
    const qsizetype units = std::max<qsizetype>(1, (bytes.size() + unit - 1) / unit);
    bytes.append(QByteArray(units * unit - bytes.size(), '\0'));
    return bytes;
}

// A compound file (version 3, 512-byte sectors) holding the one stream "Workbook": sector 0 the
// allocation table, sector 1 the directory, the stream from sector 2. In the mini stream, sector 2
// is the mini stream's allocation table and the mini stream (the root entry's stream) follows.
QByteArray compoundFile(QByteArray stream, bool miniStream)
{
    constexpr quint32 endOfChain = 0xFFFFFFFEu;
    if (!miniStream && stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0')); // below that a stream lives in the mini stream
    // Taken before the padding to whole sectors below, so the directory gives the length of the
    // stream and not of the space it fills.
    const quint32 streamSize = quint32(stream.size());
    QByteArray miniTable;
    if (miniStream) {
        if (stream.size() >= 4096)
            qFatal("a workbook stream of %lld bytes does not fit the mini stream", qint64(stream.size()));
        stream = padded(stream, 64);
        const quint32 miniSectors = quint32(stream.size() / 64);
        // Bytes of 0xFF make every entry read as free. The 128 entries are enough, since a stream
        // under 4096 bytes needs at most 64 mini sectors.
        miniTable = QByteArray(512, '\xFF');
        for (quint32 s = 0; s < miniSectors; ++s)
            qToLittleEndian<quint32>(s + 1 == miniSectors ? endOfChain : s + 1, miniTable.data() + 4 * s);
    }
    const quint32 rootSize = miniStream ? quint32(stream.size()) : 0;
    const quint32 first = miniStream ? 3 : 2; // the first sector of the stream (or of the mini stream)
    stream = padded(stream, 512);
    const quint32 sectors = quint32(stream.size() / 512);

    // A single table sector has 128 entries. Without a mini stream two are taken by the table and
    // the directory, so the stream must fit in 126 sectors, 64512 bytes, for the loop below to
    // stay inside the table.
    QByteArray table(512, '\xFF');
    qToLittleEndian<quint32>(0xFFFFFFFDu, table.data());
    qToLittleEndian<quint32>(endOfChain, table.data() + 4);
    if (miniStream)
        qToLittleEndian<quint32>(endOfChain, table.data() + 8);
    // Each entry names the next sector of the chain. A stream of 8 sectors from sector 2 gives
    // entry 2 the value 3, and so on up to entry 9, which ends the chain.
    for (quint32 s = 0; s < sectors; ++s)
        qToLittleEndian<quint32>(
            s + 1 == sectors ? endOfChain : first + s + 1, table.data() + 4 * (first + s));

    // The root's child is entry 1, the workbook. In the mini stream the workbook's start counts
    // mini sectors and is 0, while the root's start is the real sector where the mini stream lies.
    QByteArray directory
        = directoryEntry(QStringLiteral("Root Entry"), 5, 1, miniStream ? first : endOfChain, rootSize)
        + directoryEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFFu, miniStream ? 0 : first, streamSize);
    directory.append(QByteArray(512 - directory.size(), '\0'));
    return compoundHeader(miniStream ? 1 : 0) + table + directory + miniTable + stream;
}

// First row and column are 0 and the ends are one past the last, counted from 0. A last cell in
// row 4, column 6, counted from 1, therefore goes in as 4 and 6 unchanged.
QByteArray dimensions(quint32 rows, quint16 columns)
{
    QByteArray body;
    put32(body, 0);
    put32(body, rows);
    put16(body, 0);
    put16(body, columns);
    put16(body, 0);
    return record(0x0200, body);
}

} // namespace

XlsBuilder& XlsBuilder::text(int row, int column, const QString& value)
{
    m_cells.append({ row, column, value });
    return *this;
}

XlsBuilder& XlsBuilder::number(int row, int column, double value)
{
    m_cells.append({ row, column, value });
    return *this;
}

// Stored as a number; only the flag differs, and it makes bytes() pick the second cell format.
XlsBuilder& XlsBuilder::date(int row, int column, double serial)
{
    m_cells.append({ row, column, serial, true });
    return *this;
}

XlsBuilder& XlsBuilder::protectedByPassword()
{
    m_password = true;
    return *this;
}

XlsBuilder& XlsBuilder::emptySheet(quint32 rows, quint16 columns)
{
    m_emptySheets.append({ rows, columns });
    return *this;
}

XlsBuilder& XlsBuilder::withoutDimensions()
{
    m_dimensions = false;
    return *this;
}

XlsBuilder& XlsBuilder::declaredStrings(quint32 count)
{
    m_declaredStrings = count;
    return *this;
}

XlsBuilder& XlsBuilder::inMiniStream()
{
    m_miniStream = true;
    return *this;
}

QByteArray XlsBuilder::bytes() const
{
    QStringList strings;
    QByteArray cells;
    int lastRow = 0;
    int lastColumn = 0;
    for (const Cell& cell : m_cells) {
        lastRow = std::max(lastRow, cell.row);
        lastColumn = std::max(lastColumn, cell.column);
        QByteArray body;
        // The file counts rows and columns from 0, the setters from 1.
        put16(body, quint32(cell.row - 1));
        put16(body, quint32(cell.column - 1));
        put16(body, cell.date ? 1 : 0); // the cell format: 1 shows a date
        if (cell.value.typeId() == QMetaType::QString) {
            // The cell holds the index its string is about to get, so this must come before the
            // append. Equal texts are not merged: each cell has an entry of its own.
            put32(body, quint32(strings.size()));
            strings.append(cell.value.toString());
            cells += record(0x00FD, body); // LABELSST
        } else {
            const double value = cell.value.toDouble();
            char raw[8];
            std::memcpy(raw, &value, 8);
            body.append(raw, 8);
            cells += record(0x0203, body); // NUMBER
        }
    }

    QByteArray table;
    // The first count is the number of references from cells, the second the number of entries;
    // only the second can be overstated through declaredStrings.
    put32(table, quint32(strings.size()));
    put32(table, m_declaredStrings >= 0 ? quint32(m_declaredStrings) : quint32(strings.size()));
    for (const QString& s : strings)
        table += unicodeString(s);

    QByteArray globals = bof(0x0005);
    // The record only announces protection; the records after it are still written in plain form.
    if (m_password) {
        QByteArray body;
        put16(body, 0); // XOR obfuscation
        put16(body, 0x1234);
        put16(body, 0x5678);
        globals += record(0x002F, body); // FILEPASS
    }
    QByteArray codePage;
    put16(codePage, 0x04B0);
    // The order of the two formats matters: cells refer to them by position, 0 for General and 1
    // for the built-in date format 14.
    globals += record(0x0042, codePage) + xf(0) + xf(14);

    QList<QByteArray> sheets { bof(0x0010)
        + (m_dimensions ? dimensions(quint32(lastRow), quint16(lastColumn)) : QByteArray()) + cells
        + record(0x000A, {}) };
    for (const auto& [rows, columns] : m_emptySheets)
        sheets.append(bof(0x0010) + dimensions(rows, columns) + record(0x000A, {}));
    QList<qsizetype> offsetsAt;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString sheetName = QStringLiteral("Лист") + QString::number(i + 1);
        QByteArray sheetEntry;
        put32(sheetEntry, 0); // the sheet's offset, set below
        sheetEntry.append(char(0)).append(char(0)).append(char(sheetName.size())).append(char(1));
        for (const QChar c : sheetName)
            put16(sheetEntry, c.unicode());
        // Remembers where the placeholder will lie: the 4 bytes skipped are the type and length
        // that record() puts before the body.
        offsetsAt.append(globals.size() + 4);
        globals += record(0x0085, sheetEntry);
    }
    globals += record(0x00FC, table) + record(0x000A, {});
    // The globals must be complete here, since their size is the offset of the first sheet. The
    // loop overwrites the placeholders in place and so does not shift anything.
    qsizetype offset = globals.size();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        qToLittleEndian<quint32>(quint32(offset), globals.data() + offsetsAt[i]);
        offset += sheets[i].size();
    }
    return compoundFile(globals + sheets.join(), m_miniStream);
}

} // namespace testsupport
