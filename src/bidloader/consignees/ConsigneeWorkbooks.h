#pragma once

#include "bidloader/consigneebook/AvailableConsignee.h"
#include "bidloader/consigneebook/CargoRecord.h"
#include "bidloader/consignees/CargoRules.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The lot whose consignees the consignee window shows, as the workbook buttons read it, and the way
// they add to its list: a consignee added shows in the window at once and is kept on "Сохранить".
struct CargoWorkbookLot {
    int lotId = 0;
    QString unit;
    const QList<CargoRecord>& chosen;
    const QList<AvailableConsignee>& available;
    const QList<FinanceSource>& finance;
    std::function<void(const CargoRecord&)> add;
    // The default boxes: an imported consignee takes the default contract kind it may take.
    ConsigneeDefaults defaults;
};

// What the consignee window's workbook buttons do. A failure is raised as an error, which the
// window shows in the application's error box; consignees added before it stay.
class ConsigneeWorkbooks {
public:
    virtual ~ConsigneeWorkbooks() = default;
    // "Сохранить в Excel": the lot's chosen consignees into a workbook the user names. Returns
    // whether a workbook was saved.
    virtual bool saveToWorkbook(QWidget* window, const CargoWorkbookLot& lot) = 0;
    // "Загрузить из Excel": consignees of a workbook the user picks added to the lot.
    virtual void loadFromWorkbook(QWidget* window, const CargoWorkbookLot& lot) = 0;
};
