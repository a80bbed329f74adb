#pragma once

#include <QByteArray>
#include <QString>

namespace workbook {

// What an .xls workbook declares, read from its bytes alone. FreeXL reserves every cell of a sheet's
// declared rows × columns, and an entry for every declared shared string, as soon as it opens the
// file (for its sizes too), so a file of a few kilobytes can make it take hundreds of megabytes:
// these are checked before FreeXL sees the file.
struct XlsExtent {
    // The most cells any sheet declares: its dimensions record, or the furthest cell it holds
    // where it has none.
    qint64 largestSheetCells = 0;
    qint64 sharedStrings = 0;
};

// Walks the compound file to its workbook stream and that stream's records. Throws WorkbookError
// (damaged, naming `file`) when the compound file has no workbook stream that can be followed.
XlsExtent xlsExtent(const QByteArray& bytes, const QString& file);

} // namespace workbook
