#pragma once

#include "bidloader/consigneebook/CargoRecord.h"

#include <QList>
#include <QString>

// The kinds of contract under which a consignee may receive the goods.
struct ContractKind {
    int code = 0;
    QString text;
};

// "Договор поручения" (21) and "Посетитель торгов" (14), in the order the default box lists them.
const QList<ContractKind>& contractKinds();

// The contract kinds a consignee may take, by its flags: "Договор поручения" when IS_AGENCY_OK is 1,
// "Посетитель торгов" when IS_VISITOR_OK is 1.
QList<ContractKind> offeredContractKinds(const CargoRecord& consignee);
