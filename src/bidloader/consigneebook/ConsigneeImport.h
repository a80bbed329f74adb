#pragma once

#include "bidloader/consigneebook/ConsigneeBook.h"

#include "workbook/SheetText.h"

#include <QList>
#include <QString>

#include <functional>

namespace consigneebook {

// What the rows of a workbook come to: the consignees to add, in row order, and the rows to report.
// A consignee added belongs to the input's lot; a financing source the import refused stays empty,
// and so does a contract kind it refused (the form then gives the default kind when it may take it).
struct ImportOutcome {
    QList<CargoRecord> added;
    QList<ErrorRow> errors;
};

// The rules by which the rows from 2 on become consignees of the lot:
// - a row whose first two cells are blank is skipped;
// - the registration number (blanks around it ignored) is looked up in the available consignees
//   without regard to case; none found: " - Не заполнен регистрационный номер грузополучателя." for a
//   blank number, else " - Не удалось найти данного грузополучателя в списке доступных
//   грузополучателей.";
// - a consignee already chosen for the lot, or added by an earlier row: " - Повторное добавление.
//   Грузополучатель уже выбран.";
// - a volume (column 3, "," read as ".") not above 0, or rounding to 0 in the unit's decimals:
//   " - Некорректный объем. Грузополучатель не добавлен";
// - otherwise the consignee is added; a place of delivery longer than its field, a financing
//   source not in the list (by name, without regard to case) and a contract kind the consignee is
//   not offered (column 6 without regard to case or to any blank) are left empty and reported
//   together on one row.
ImportOutcome applyImportRules(const workbook::SheetText& sheet, const ImportInput& input);

// The first sheet of the workbook at `path`, its six columns, within the limits of the settings.
// Throws workbook::WorkbookError with a message for the user.
workbook::SheetText readConsigneeSheet(const QString& path);

// Writes the error workbook of `source` (errorWorkbookPath): no header, from row 1, the two cells and
// the reasons of each row. Returns its path; throws workbook::WorkbookError when it cannot be saved.
QString writeErrorWorkbook(const QString& source, const QList<ErrorRow>& errors);

// "Сформирован файл ошибок. " and the path: the message after an import with refused rows.
QString errorWorkbookMessage(const QString& path);

// The whole import of the workbook at `path`: reads it (a failure adds nothing), hands every
// consignee to add to `append` in row order, then writes the error workbook when a row was refused
// (a failure there leaves the added consignees in place). Returns the error workbook's path, or ""
// when every row was taken.
QString importConsigneeWorkbook(
    const QString& path, const ImportInput& input, const std::function<void(const CargoRecord&)>& append);

} // namespace consigneebook
