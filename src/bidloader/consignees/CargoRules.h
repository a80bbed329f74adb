#pragma once

#include "bidloader/consigneebook/AvailableConsignee.h"
#include "bidloader/consigneebook/CargoRecord.h"
#include "bidloader/consigneebook/ContractKinds.h"

#include <QList>
#include <QString>

// The defaults the consignee window offers for every consignee added to a lot: the item shown in
// each default box, -1 when the box is empty. They outlive the window's openings.
struct ConsigneeDefaults {
    // "Собственные средства", "Государственная закупка".
    static const QStringList& financeItems();
    int finance = -1;
    // The texts of contractKinds().
    int contract = -1;
};

// A consignee given a new contract-kind list: when the default contract box shows a kind the
// consignee may take, that kind becomes its contract kind.
void applyDefaultContract(CargoRecord& consignee, const ConsigneeDefaults& defaults);

// The chosen consignee made of an available one for the lot `lotId` with the unit `unit`: its
// financing source from the default box (1 "Собственные средства", 8 "Государственная закупка"),
// its contract kind as applyDefaultContract sets it.
CargoRecord chosenFromAvailable(
    const AvailableConsignee& available, int lotId, const QString& unit, const ConsigneeDefaults& defaults);

// The decimals in which a consignee's volume is judged: the exchange counts it in whole units, so a
// volume that rounds to 0 there (halves to even) is not filled. The import of a workbook refuses the
// same volumes, so what it adds passes the check below.
constexpr int kJudgedVolumeDecimals = 0;

// Whether a consignee of that firm is among the list.
bool containsFirm(const QList<CargoRecord>& consignees, int firmId);

// The check of a lot's list before it is kept: the message about the first consignee that is not
// filled in properly (the last of its failing checks, then " для грузополучателя - " and its name),
// or an empty text when every consignee passes.
QString CheckSelectedCargo(const QList<CargoRecord>& consignees);
