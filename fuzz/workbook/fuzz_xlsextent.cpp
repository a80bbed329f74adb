// The check of an .xls made on its bytes before FreeXL opens it, on arbitrary bytes: nothing but
// WorkbookError escapes, and what it finds is a count. The seeds are workbooks of a few kilobytes
// that declare a sheet of 65536 × 256 cells (on the first sheet or a further one) or two million
// shared strings, and a small ordinary one.
#include "workbook/WorkbookError.h"
#include "workbook/XlsExtent.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const workbook::XlsExtent extent = workbook::xlsExtent(bytes, QStringLiteral("fuzz.xls"));
        if (extent.largestSheetCells < 0 || extent.sharedStrings < 0)
            __builtin_trap();
    } catch (const workbook::WorkbookError&) {
    }
    return 0;
}
