#include "workbook/XlsxWriter.h"

#include "workbook/WorkbookError.h"
#include "workbook/XlsxWriterLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace workbook {
namespace {

// What a file the user makes may grant: read and write for all, less the user's umask. The kernel
// shows the umask in the process status, so it is read without changing it (umask() sets it, and
// another thread could make a file in between). Without it the file stays the owner's alone.
mode_t permissionsOfANewFile()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(0666 & ~mask);
        }
    }
    return 0600;
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    const XlsxWriterLibrary& xlsx = XlsxWriterLibrary::get();
    const QFileInfo target(m_path);
    m_scratch = std::make_unique<QTemporaryFile>(
        target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    if (!m_scratch->open()) {
        const int error = errno;
        fail(messages::fileFailure(target.absoluteDir().exists() ? error : ENOENT));
    }
    m_scratch->close();
    const QByteArray scratchName = QFile::encodeName(m_scratch->fileName());
    m_workbook = xlsx.workbook_new_opt(scratchName.constData(), nullptr);
    if (m_workbook)
        m_sheet = xlsx.workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet)
        fail(QStringLiteral("не удалось создать книгу"));
}

XlsxWriter::~XlsxWriter()
{
    // A workbook never saved is dropped without writing it; the scratch file goes with its object.
    if (m_workbook)
        XlsxWriterLibrary::get().lxw_workbook_free(m_workbook);
}

void XlsxWriter::fail(const QString& reason) const
{
    throw WorkbookError(messages::cannotSave(m_path, reason));
}

int XlsxWriter::addFormat(const CellFormat& format)
{
    const XlsxWriterLibrary& xlsx = XlsxWriterLibrary::get();
    lxw_format* made = xlsx.workbook_add_format(m_workbook);
    if (!made)
        fail(QStringLiteral("не удалось создать формат ячеек"));
    if (!format.fontName.isEmpty())
        xlsx.format_set_font_name(made, format.fontName.toUtf8().constData());
    if (format.fontSize > 0)
        xlsx.format_set_font_size(made, format.fontSize);
    if (format.bold)
        xlsx.format_set_bold(made);
    if (format.wrap)
        xlsx.format_set_text_wrap(made);
    if (!format.numberFormat.isEmpty())
        xlsx.format_set_num_format(made, format.numberFormat.toUtf8().constData());
    m_formats.append(made);
    return int(m_formats.size() - 1);
}

QString XlsxWriter::fitToCell(const QString& text)
{
    if (text.size() <= kMaxCellText)
        return text;
    qsizetype length = kMaxCellText;
    // A character outside the basic plane is two units: it goes whole or not at all.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void XlsxWriter::writeText(int row, int column, const QString& text, int format)
{
    const XlsxWriterLibrary& xlsx = XlsxWriterLibrary::get();
    const lxw_error written = xlsx.worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
        text.toUtf8().constData(), format >= 0 ? m_formats.value(format) : nullptr);
    if (written != LXW_NO_ERROR)
        fail(QString::fromUtf8(xlsx.lxw_strerror(written)));
}

QString XlsxWriter::save()
{
    const XlsxWriterLibrary& xlsx = XlsxWriterLibrary::get();
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr; // closing frees it, whatever the outcome
    errno = 0;
    const lxw_error closed = xlsx.workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        // The library's own text is English; the system's reason, when it left one, is worded.
        const int error = errno;
        fail(error != 0 ? messages::fileFailure(error) : QString::fromUtf8(xlsx.lxw_strerror(closed)));
    }
    const QString scratch = m_scratch->fileName();
    // The scratch file was made private; the saved workbook gets what the user's umask allows.
    if (::chmod(QFile::encodeName(scratch).constData(), permissionsOfANewFile()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(messages::fileFailure(errno));
    m_scratch->setAutoRemove(false);
    return m_path;
}

} // namespace workbook
