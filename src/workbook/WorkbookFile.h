#pragma once

#include "workbook/ReadLimits.h"
#include "workbook/SheetText.h"

#include <QString>

namespace workbook {

// The first worksheet of the workbook at `path` as text. The kind is told by the file's content,
// not by its name: a zip package is read as .xlsx, a compound file as an old .xls, unless it is an
// encrypted (password-protected) .xlsx; anything else is no workbook. Throws WorkbookError with a
// message for the user (naming the file) when it cannot be read.
SheetText readFirstSheet(const QString& path, const ReadLimits& limits);

} // namespace workbook
