#pragma once

#include <QtGlobal>

namespace workbook {

// What reading one workbook may take, so that a hostile or broken file ends in a clear message
// instead of exhausting memory: the whole file and each part after decompression (bytes), the rows
// of the sheet, the cells an .xls sheet declares (FreeXL reserves each: 16 bytes a cell, so the bound
// is some 64 MB, as for a part), the entries of its shared-string table, and the entries of the
// archive. Only the first `columns` columns of each row are kept: a caller names what it reads.
struct ReadLimits {
    qint64 fileBytes = qint64(64) * 1024 * 1024;
    qint64 partBytes = qint64(64) * 1024 * 1024;
    qint64 rows = 100000;
    qint64 cells = 4'000'000;
    qint64 sharedStrings = 1000000;
    qint64 archiveEntries = 10000;
    int columns = 16384;

    // The bounds of the settings (WorkbookFileBound, WorkbookPartBound, WorkbookRowBound,
    // WorkbookStringBound) with the given number of columns; the cell bound stays as it is.
    static ReadLimits fromSettings(int columns);
};

} // namespace workbook
