#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The values that pass between the consignee form and the consignee workbooks, under the names of
// the consignee lists' fields.
namespace consigneebook {

// A contract kind a consignee may take: its code and its text ("Договор поручения", 21).
struct ContractKind {
    int code = 0;
    QString name;
};

// A source of financing of the goods group's list.
struct FinanceSource {
    int idFinance = 0;
    QString nameFinance;
};

// A consignee available to the broker's firm, with the contract kinds its flags offer, in the order
// the form offers them.
struct AvailableConsignee {
    int idFirmClient = 0;
    QString clientName;
    QString regNumber;
    int isAgency = 0;
    int isVisitor = 0;
    int rowNum = 0;
    QList<ContractKind> offeredKinds;
};

// A chosen consignee of the lot, as the export writes it.
struct ChosenConsignee {
    QString regNumber;
    QString nameFirm;
    std::optional<double> cargoValue;
    QString location;
    std::optional<int> idFin;
    QString nameDoc;
};

// A consignee the import adds to the lot; the form gives it the lot's identifier and unit. A
// financing source the import refused stays empty; a contract kind it refused is empty here (nameDoc
// "" and no idDoc), and the form gives the consignee its default kind when it may take it.
struct ImportedConsignee {
    int idFirm = 0;
    QString nameFirm;
    QString regNumber;
    QString location;
    double cargoValue = 0;
    std::optional<int> idFin;
    int isAgencyOk = 0;
    int isVisitorOk = 0;
    int rowNum = 0;
    QString nameDoc;
    std::optional<int> idDoc;
};

// What the import matches a workbook's rows against.
struct ImportInput {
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
