#pragma once

#include "bidloader/consigneebook/CargoRecord.h"

#include <QString>

#include <optional>

// A consignee the exchange offers to the broker's firm for a session ("opGetFirmsCargo").
struct AvailableConsignee {
    int ID_FIRM_CLIENT = 0;
    QString CLIENT_NAME;
    QString REG_NUMBER;
    std::optional<int> IS_AGENCY;
    std::optional<int> IS_VISITOR;
    std::optional<int> Row_Num;
};

// A financing source of the goods group's list (the data module's cdsFinance).
struct FinanceSource {
    QString NAME_FINANCE;
    int ID_FINANCE = 0;
};

// The chosen consignee of the lot `lotId` with the unit `unit` made of an available one: its firm,
// name, registration number, row number and the flags of the contract kinds it may take. Volume,
// place, financing source and contract kind stay empty.
CargoRecord chosenConsignee(const AvailableConsignee& available, int lotId, const QString& unit);
