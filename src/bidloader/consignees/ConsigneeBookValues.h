#pragma once

#include "bidloader/consignees/ConsigneeWorkbooks.h"

#include "bidloader/consigneebook/ConsigneeBook.h"

#include <QList>

// The consignee window's lists as the consignee workbooks take them, and back.

// The lot's chosen consignees in list order, as the export writes them.
QList<consigneebook::ChosenConsignee> workbookRows(const QList<CargoRecord>& chosen);

// The goods group's financing sources.
QList<consigneebook::FinanceSource> workbookFinance(const QList<FinanceSource>& finance);

// What the import matches a workbook's rows against: the consignees available to the firm with the
// contract kinds each may take, the financing sources, the firms already chosen for the lot, and the
// limits of the list (the decimals the volume is judged in, the length of the place of delivery).
consigneebook::ImportInput importInput(const CargoWorkbookLot& lot);

// The chosen consignee of the lot made of an imported one. A financing source the import refused
// stays empty, so the check before the list is kept names it; a contract kind it refused becomes the
// default box's kind when the consignee may take it, else stays empty.
CargoRecord chosenFromImported(const consigneebook::ImportedConsignee& imported, const CargoWorkbookLot& lot);
