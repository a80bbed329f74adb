#pragma once

#include <QString>

namespace consigneebook {

// The name the export saves under: the chosen name with its extension replaced by ".xlsx", or
// ".xlsx" added when it has none. A dot that starts the file's name begins no extension (".list"
// becomes ".list.xlsx"); a trailing dot is an empty extension ("list." becomes "list.xlsx").
QString exportFileName(const QString& chosen);

// The error workbook of a source workbook: its folder, its name without extension, "_Errors.xlsx".
QString errorWorkbookPath(const QString& source);

} // namespace consigneebook
