#pragma once

#include "bidloader/consigneebook/AvailableConsignee.h"

#include <QList>
#include <QSet>
#include <QString>

// What the consignee form hands the workbook import, and what the import reports back.
namespace consigneebook {

// What the import matches a workbook's rows against, and the lot its consignees are added to.
struct ImportInput {
    int lotId = 0; // ID_GOOD of the consignees added
    QString unit; // their ed_izm
    QList<AvailableConsignee> available;
    QList<FinanceSource> finance;
    QSet<int> chosenFirms; // ID_FIRM of the lot's chosen consignees
    // Decimals of the lot's unit: a volume that rounds to 0 there is refused, as the form's save refuses it.
    int volumeDecimals = 0;
    int locationLength = 200; // the size of the place-of-delivery field
};

// A refused or faulty row for the error workbook: the texts of its first two cells and the reasons.
struct ErrorRow {
    QString regNumber;
    QString name;
    QString reasons;
};

} // namespace consigneebook
