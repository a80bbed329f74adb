#pragma once

#include "workbook/ReadLimits.h"
#include "workbook/SheetText.h"

#include <QString>

namespace workbook {

// The first worksheet of an old .xls workbook (BIFF in a compound file) at `path`, read with FreeXL,
// in the forms of readXlsx: numbers plain, dates as date-and-time text. Throws WorkbookError naming
// `file` when it cannot be read, is password-protected or has more rows than the limit.
SheetText readXls(const QString& path, const ReadLimits& limits, const QString& file);

} // namespace workbook
