#pragma once

#include "workbook/ReadLimits.h"
#include "workbook/SheetText.h"

#include <QString>

namespace workbook {

// The first worksheet of an old .xls workbook (BIFF in a compound file) at `path`, whose content is
// `bytes`, read with FreeXL, in the forms of readXlsx: numbers plain, dates as date-and-time text.
// Throws WorkbookError naming `file` when it cannot be read, is password-protected, has a sheet of
// more cells, a shared-string table of more entries or more rows than the limits. The bytes are
// checked before FreeXL opens the file.
SheetText readXls(
    const QString& path, const QByteArray& bytes, const ReadLimits& limits, const QString& file);

} // namespace workbook
