#pragma once

#include "workbook/ReadLimits.h"
#include "workbook/SheetText.h"

#include <QByteArray>
#include <QString>

namespace workbook {

// The first worksheet of an .xlsx (or .xlsm) package, given as its bytes, as text: the sheet the
// workbook lists first, found through the workbook's relationships (not by a part's name); strings
// shared or inline, with every rich-text run; numbers in the plain form; Booleans as "True" and
// "False"; the cached result of a formula (none: an empty cell); dates, by their number format and
// the workbook's date system, as date-and-time text; an error value as its text. Throws
// WorkbookError naming `file` when the package is no workbook, is damaged, password-protected or
// beyond the limits.
SheetText readXlsx(const QByteArray& bytes, const ReadLimits& limits, const QString& file);

} // namespace workbook
