#include "workbook/XlsReader.h"

#include "workbook/CellText.h"
#include "workbook/FreeXlLibrary.h"
#include "workbook/WorkbookError.h"
#include "workbook/XlsExtent.h"

#include "platform/FormatSettings.h"

#include <QDateTime>
#include <QFile>

#include <memory>

namespace workbook {
namespace {

// A FreeXL handle, closed with the object (FreeXL wants it closed after a failed open too).
class XlsHandle {
public:
    explicit XlsHandle(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        m_status = FreeXlLibrary::get().freexl_open(name.constData(), &m_handle);
    }
    ~XlsHandle()
    {
        if (m_handle)
            FreeXlLibrary::get().freexl_close(m_handle);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    bool opened() const { return m_status == FREEXL_OK; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
    int m_status = FREEXL_UNKNOWN;
};

// FreeXL gives dates as "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
QString dateText(const char* iso)
{
    const QString text = QString::fromUtf8(iso);
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.isValid())
        return platform::FormatSettings::global().valueToText(value);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? platform::FormatSettings::global().dateToText(date) : text;
}

QString cellText(const FreeXL_CellValue& value)
{
    switch (value.type) {
    case FREEXL_CELL_INT: return numberText(value.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME: return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: return dateText(value.value.text_value);
    default: return {};
    }
}

// Refuses, on the file's bytes, what would make FreeXL reserve too much when it opens the file: a
// sheet of more cells than the bound (FreeXL reserves each declared cell of every sheet), a
// shared-string table of more entries than the bound.
void checkExtent(const QByteArray& bytes, const ReadLimits& limits, const QString& file)
{
    const XlsExtent extent = xlsExtent(bytes, file);
    if (extent.largestSheetCells > limits.cells)
        throw WorkbookError(messages::tooManyCells(file, limits.cells));
    if (extent.sharedStrings > limits.sharedStrings)
        throw WorkbookError(messages::tooManyStrings(file, limits.sharedStrings));
}

// Opens the file and its first sheet, and checks the sheet's rows against the bound.
std::unique_ptr<XlsHandle> openFirstSheet(const QString& path, const ReadLimits& limits, const QString& file,
    unsigned int& rows, unsigned short& columns)
{
    const FreeXlLibrary& xl = FreeXlLibrary::get();
    auto xls = std::make_unique<XlsHandle>(path);
    if (!xls->opened())
        throw WorkbookError(messages::damaged(file));
    unsigned int password = 0;
    if (xl.freexl_get_info(xls->get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookError(messages::passwordProtected(file));
    if (xl.freexl_select_active_worksheet(xls->get(), 0) != FREEXL_OK
        || xl.freexl_worksheet_dimensions(xls->get(), &rows, &columns) != FREEXL_OK)
        throw WorkbookError(messages::damaged(file));
    if (rows > limits.rows)
        throw WorkbookError(messages::tooManyRows(file, limits.rows));
    return xls;
}

} // namespace

SheetText readXls(const QString& path, const QByteArray& bytes, const ReadLimits& limits, const QString& file)
{
    const FreeXlLibrary& xl = FreeXlLibrary::get();
    checkExtent(bytes, limits, file);
    unsigned int rows = 0;
    unsigned short columns = 0;
    const std::unique_ptr<XlsHandle> xls = openFirstSheet(path, limits, file, rows, columns);
    SheetText sheet;
    const unsigned short kept = static_cast<unsigned short>(std::min<int>(columns, limits.columns));
    for (unsigned int row = 0; row < rows; ++row) {
        sheet.noteRow(int(row) + 1);
        for (unsigned short column = 0; column < kept; ++column) {
            FreeXL_CellValue value {};
            if (xl.freexl_get_cell_value(xls->get(), row, column, &value) == FREEXL_OK)
                sheet.add(int(row) + 1, column + 1, cellText(value));
        }
    }
    sheet.finish();
    return sheet;
}

} // namespace workbook
