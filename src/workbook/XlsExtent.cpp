#include "workbook/XlsExtent.h"

#include "workbook/WorkbookError.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace workbook {
namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFreeSector = 0xFFFFFFFFu;
constexpr qsizetype kHeaderSize = 512;
constexpr qsizetype kEntrySize = 128;
constexpr qsizetype kLongestRecord = 8224; // BIFF8's longest record body

// The compound file (the container of an .xls) as FreeXL reads it: sectors chained by the
// allocation table, small streams in the mini stream.
class CompoundFile {
public:
    CompoundFile(const QByteArray& bytes, const QString& file)
        : m_bytes(bytes)
        , m_file(file)
    {
        if (bytes.size() < kHeaderSize)
            damaged();
        const quint16 shift = u16(bytes, 0x1E);
        if (shift != 9 && shift != 12)
            damaged();
        m_sectorSize = qsizetype(1) << shift;
        m_miniSectorSize = qsizetype(1) << std::min<quint16>(u16(bytes, 0x20), 12);
        readAllocationTable();
        // Without mini-table sectors there is no mini stream, whatever the other fields say.
        if (u32(bytes, 0x40) > 0) {
            m_miniCutoff = u32(bytes, 0x38);
            m_miniTable = words(chain(u32(bytes, 0x3C), -1));
        }
    }

    // The stream FreeXL reads: the first named "Workbook" or "Book".
    QByteArray workbookStream() const
    {
        const QByteArray directory = chain(u32(m_bytes, 0x30), -1);
        quint32 rootStart = kEndOfChain;
        quint32 rootSize = 0;
        for (qsizetype at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
            const char* entry = directory.constData() + at;
            const quint8 type = quint8(entry[0x42]);
            const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
            const quint32 size = qFromLittleEndian<quint32>(entry + 0x78);
            if (type == 5 && at == 0) { // the root entry holds the mini stream
                rootStart = start;
                rootSize = size;
            }
            if (type != 2)
                continue;
            const quint16 nameBytes = std::min<quint16>(qFromLittleEndian<quint16>(entry + 0x40), 64);
            const QString name = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(entry), std::max(0, nameBytes / 2 - 1));
            if (name != QLatin1String("Workbook") && name != QLatin1String("Book"))
                continue;
            return size <= m_miniCutoff ? miniChain(chain(rootStart, rootSize), start, size)
                                        : chain(start, size);
        }
        damaged();
    }

private:
    [[noreturn]] void damaged() const { throw WorkbookError(messages::damaged(m_file)); }

    static quint16 u16(const QByteArray& bytes, qsizetype at)
    {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    }
    static quint32 u32(const QByteArray& bytes, qsizetype at)
    {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    }

    static std::vector<quint32> words(const QByteArray& bytes)
    {
        std::vector<quint32> out(size_t(bytes.size() / 4));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = u32(bytes, qsizetype(i) * 4);
        return out;
    }

    QByteArrayView sector(quint32 number) const
    {
        const qsizetype at = (qsizetype(number) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_bytes.size()) // a last sector cut short is read as far as it goes
            return at < m_bytes.size() ? QByteArrayView(m_bytes).sliced(at) : QByteArrayView();
        return QByteArrayView(m_bytes).sliced(at, m_sectorSize);
    }

    qsizetype sectorCount() const { return m_bytes.size() / m_sectorSize + 1; }

    // The table's sectors are listed in the header (109) and, beyond those, in a chain of its own.
    void readAllocationTable()
    {
        std::vector<quint32> tableSectors;
        for (qsizetype i = 0; i < 109; ++i)
            tableSectors.push_back(u32(m_bytes, 0x4C + 4 * i));
        quint32 next = u32(m_bytes, 0x44);
        for (quint32 left = u32(m_bytes, 0x48); left > 0 && next < kEndOfChain; --left) {
            const std::vector<quint32> listed = words(sector(next).toByteArray());
            if (listed.empty() || qsizetype(tableSectors.size()) > sectorCount())
                damaged();
            tableSectors.insert(tableSectors.end(), listed.begin(), listed.end() - 1);
            next = listed.back();
        }
        QByteArray table;
        for (const quint32 number : tableSectors)
            if (number != kFreeSector && number < kEndOfChain)
                table += sector(number).toByteArray();
        m_table = words(table);
    }

    // The sectors chained from `start`, `size` bytes of them (all when negative).
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        qsizetype steps = 0;
        for (quint32 number = start; number < kEndOfChain && (size < 0 || out.size() < size);) {
            if (number >= m_table.size() || ++steps > sectorCount())
                damaged();
            out += sector(number).toByteArray();
            number = m_table[number];
        }
        return size >= 0 && out.size() > size ? out.left(qsizetype(size)) : out;
    }

    QByteArray miniChain(const QByteArray& miniStream, quint32 start, qint64 size) const
    {
        QByteArray out;
        qsizetype steps = 0;
        for (quint32 number = start; number < kEndOfChain && out.size() < size;) {
            const qsizetype at = qsizetype(number) * m_miniSectorSize;
            if (number >= m_miniTable.size() || at >= miniStream.size() || ++steps > sectorCount() * 64)
                damaged();
            out += miniStream.mid(at, m_miniSectorSize);
            number = m_miniTable[number];
        }
        return out.left(qsizetype(size));
    }

    const QByteArray& m_bytes;
    const QString& m_file;
    qsizetype m_sectorSize = 512;
    qsizetype m_miniSectorSize = 64;
    quint32 m_miniCutoff = 0;
    std::vector<quint32> m_table;
    std::vector<quint32> m_miniTable;
};

// Record types of the workbook stream that matter here.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kDimensions = 0x0200,
    kSharedStrings = 0x00FC,
};

// The cell records FreeXL places by their row and column (both 16-bit, first in the record).
bool isCell(quint16 type)
{
    switch (type) {
    case 0x0006: // formula
    case 0x00BD: // several RK numbers
    case 0x00BE: // several blanks
    case 0x00FD: // shared string
    case 0x0201: // blank
    case 0x0203: // number
    case 0x0204: // text
    case 0x0205: // Boolean or error
    case 0x027E: // RK number
        return true;
    default: return false;
    }
}

} // namespace

XlsExtent xlsExtent(const QByteArray& bytes, const QString& file)
{
    const QByteArray stream = CompoundFile(bytes, file).workbookStream();
    XlsExtent extent;
    bool biff8 = true;
    bool versionKnown = false;
    // The sheet being walked: its declared cells, and the furthest cell it holds.
    qint64 declared = 0;
    qint64 lastRow = -1;
    qint64 lastColumn = -1;
    const auto closeSheet = [&] {
        const qint64 held = (lastRow + 1) * (lastColumn + 1);
        extent.largestSheetCells = std::max({ extent.largestSheetCells, declared, held });
        declared = 0;
        lastRow = lastColumn = -1;
    };
    // FreeXL reads each record into one buffer and takes a record's fields from it whatever the
    // record's length: a short record's fields are what the records before it left there.
    QByteArray record(kLongestRecord, '\0');
    const char* body = record.constData();
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const qsizetype size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const qsizetype available = std::min<qsizetype>({ size, stream.size() - at - 4, kLongestRecord });
        std::memcpy(record.data(), stream.constData() + at + 4, size_t(available));
        at += 4 + size;
        if (type == kBof) {
            closeSheet();
            // The version is the first substream's, as FreeXL takes it.
            if (!versionKnown)
                biff8 = qFromLittleEndian<quint16>(body) != 0x0500;
            versionKnown = true;
        } else if (type == kEof) {
            closeSheet();
        } else if (type == kDimensions) {
            // FreeXL reads the row after the last (32-bit in BIFF8) and the column after the last.
            const qint64 rows
                = biff8 ? qFromLittleEndian<quint32>(body + 4) : qFromLittleEndian<quint16>(body + 2);
            const qint64 columns = qFromLittleEndian<quint16>(body + (biff8 ? 10 : 6));
            declared = std::max(declared, rows * columns);
        } else if (type == kSharedStrings) {
            extent.sharedStrings
                = std::max<qint64>(extent.sharedStrings, qFromLittleEndian<quint32>(body + 4));
        } else if (isCell(type)) {
            lastRow = std::max<qint64>(lastRow, qFromLittleEndian<quint16>(body));
            qint64 column = qFromLittleEndian<quint16>(body + 2);
            if ((type == 0x00BD || type == 0x00BE) && available >= 6) // the last column ends the record
                column = std::max<qint64>(column, qFromLittleEndian<quint16>(body + available - 2));
            lastColumn = std::max(lastColumn, column);
        }
    }
    closeSheet();
    return extent;
}

} // namespace workbook
