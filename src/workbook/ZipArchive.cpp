#include "workbook/ZipArchive.h"

#include "workbook/MinizipLibrary.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cstring>

namespace workbook {
namespace {

// minizip's file functions over the archive's bytes in memory: `stream` is the Memory.
template<typename Memory> struct MemoryFile {
    static voidpf open(voidpf opaque, const void*, int) { return opaque; }
    static uLong read(voidpf, voidpf stream, void* buffer, uLong size)
    {
        auto* memory = static_cast<Memory*>(stream);
        const qint64 left = std::max<qint64>(0, memory->bytes.size() - memory->position);
        const qint64 count = std::min<qint64>(left, qint64(size));
        if (count > 0)
            std::memcpy(buffer, memory->bytes.constData() + memory->position, size_t(count));
        memory->position += count;
        return uLong(count);
    }
    static uLong write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T tell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<Memory*>(stream)->position); }
    static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        auto* memory = static_cast<Memory*>(stream);
        qint64 base = 0;
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = memory->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = memory->bytes.size(); break;
        default: return -1;
        }
        if (offset > ZPOS64_T(memory->bytes.size()))
            return -1;
        const qint64 target = base + qint64(offset);
        if (target > memory->bytes.size())
            return -1;
        memory->position = target;
        return 0;
    }
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }
};

constexpr uLong kEncryptedFlag = 1;

} // namespace

ZipArchive::ZipArchive(QByteArray bytes, const ReadLimits& limits, QString file)
    : m_memory { std::move(bytes), 0 }
    , m_limits(limits)
    , m_file(std::move(file))
{
    const MinizipLibrary& zip = MinizipLibrary::get();
    using File = MemoryFile<Memory>;
    zlib_filefunc64_def functions { &File::open, &File::read, &File::write, &File::tell, &File::seek,
        &File::close, &File::error, &m_memory };
    m_zip = zip.unzOpen2_64("", &functions);
    if (!m_zip) // no directory at its end: cut short or broken
        fail(messages::damaged(m_file));
    unz_global_info64 global {};
    if (zip.unzGetGlobalInfo64(m_zip, &global) != UNZ_OK)
        fail(messages::damaged(m_file));
    if (global.number_entry > ZPOS64_T(m_limits.archiveEntries))
        fail(messages::damaged(m_file));
    for (int status = zip.unzGoToFirstFile(m_zip); status != UNZ_END_OF_LIST_OF_FILE;
         status = zip.unzGoToNextFile(m_zip)) {
        if (status != UNZ_OK || m_entries.size() >= m_limits.archiveEntries)
            fail(messages::damaged(m_file));
        char name[512];
        unz_file_info64 info {};
        if (zip.unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail(messages::damaged(m_file));
        unz64_file_pos position {};
        if (zip.unzGetFilePos64(m_zip, &position) != UNZ_OK)
            fail(messages::damaged(m_file));
        // A name longer than the buffer is cut and no part of a workbook. Two entries of one name
        // (names are compared without regard to case) make the package ambiguous: a spreadsheet
        // program shows the first, so reading either could import what the broker never saw.
        const QString entry = QString::fromUtf8(name, qsizetype(::strnlen(name, sizeof name))).toLower();
        if (m_entries.contains(entry))
            fail(messages::damaged(m_file));
        m_entries.insert(entry, position);
    }
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        MinizipLibrary::get().unzClose(m_zip);
}

void ZipArchive::fail(const QString& message) const
{
    throw WorkbookError(message);
}

bool ZipArchive::contains(const QString& part) const
{
    return m_entries.contains(part.toLower());
}

QByteArray ZipArchive::read(const QString& part) const
{
    const MinizipLibrary& zip = MinizipLibrary::get();
    const auto found = m_entries.constFind(part.toLower());
    if (found == m_entries.constEnd())
        fail(messages::damaged(m_file));
    unz64_file_pos position = *found;
    unz_file_info64 info {};
    if (zip.unzGoToFilePos64(m_zip, &position) != UNZ_OK
        || zip.unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        fail(messages::damaged(m_file));
    if (info.flag & kEncryptedFlag)
        fail(messages::passwordProtected(m_file));
    // The declared size may lie (a zip bomb declares little): the bound holds for what comes out.
    if (info.uncompressed_size > ZPOS64_T(m_limits.partBytes))
        fail(messages::tooManyBytes(m_file, m_limits.partBytes));
    if (zip.unzOpenCurrentFile(m_zip) != UNZ_OK)
        fail(messages::damaged(m_file));
    QByteArray bytes;
    bytes.reserve(qsizetype(info.uncompressed_size));
    char buffer[64 * 1024];
    int count = 0;
    while ((count = zip.unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
        if (bytes.size() + count > m_limits.partBytes) {
            zip.unzCloseCurrentFile(m_zip);
            fail(messages::tooManyBytes(m_file, m_limits.partBytes));
        }
        bytes.append(buffer, count);
    }
    // The checksum is checked on closing, after the whole entry was read.
    if (zip.unzCloseCurrentFile(m_zip) != UNZ_OK || count < 0)
        fail(messages::damaged(m_file));
    return bytes;
}

} // namespace workbook
