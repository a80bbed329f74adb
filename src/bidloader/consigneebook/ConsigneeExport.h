#pragma once

#include "bidloader/consigneebook/ConsigneeBook.h"

#include <QList>
#include <QString>

namespace consigneebook {

// Writes the lot's chosen consignees, in list order, to a workbook at `path` (the name already made
// by exportFileName): row 1 the six headers in bold, wrapped Times New Roman 10 pt, then one row per
// consignee in regular Times New Roman 10 pt, every cell as text, the volume in the plain number
// form under the number format of two decimals, the financing source by its name when the list has
// it. Returns the file's absolute path; throws workbook::WorkbookError when it cannot be saved.
QString writeConsigneeWorkbook(
    const QString& path, const QList<CargoRecord>& consignees, const QList<FinanceSource>& finance);

// "Файл сохранен " and the path: the message after a save.
QString savedMessage(const QString& absolutePath);

} // namespace consigneebook
