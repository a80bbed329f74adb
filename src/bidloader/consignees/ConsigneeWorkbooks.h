#pragma once

#include "bidloader/consignees/AvailableConsignee.h"
#include "bidloader/consignees/CargoRecord.h"
#include "bidloader/consignees/CargoRules.h"

#include <QList>
#include <QString>

// The lot whose consignees the consignee window shows, as the workbook rules read and change it:
// the rules add to `chosen`, which the window shows and keeps on "Сохранить".
struct CargoWorkbookLot {
    int lotId = 0;
    QString unit;
    QList<CargoRecord>& chosen;
    const QList<AvailableConsignee>& available;
    const QList<FinanceSource>& finance;
    const ConsigneeDefaults& defaults;
};

// What the consignee window's workbook buttons do. A failure is raised as an error, which the
// window shows in the application's error box; consignees added before it stay.
class ConsigneeWorkbooks {
public:
    virtual ~ConsigneeWorkbooks() = default;
    // "Сохранить в Excel": the lot's chosen consignees into a workbook the user names.
    virtual void saveToWorkbook(const CargoWorkbookLot& lot) = 0;
    // "Загрузить из Excel": consignees of a workbook the user picks added to the lot.
    virtual void loadFromWorkbook(CargoWorkbookLot& lot) = 0;
};
