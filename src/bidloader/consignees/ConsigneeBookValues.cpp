/*
 * Converts the consignee window's records into the value types of the workbook code and an
 * imported row back into a record of the lot. On the way out lists are copied in order and
 * importInput gathers what the import compares rows with; on the way back chosenFromImported joins
 * the row's values with the lot's identifier, unit and defaults. The values in braces are matched
 * to fields by position, so reordering a struct's fields means changing the lists here too.
 */
#include "bidloader/consignees/ConsigneeBookValues.h"

#include "bidloader/consignees/CargoRules.h"
#include "bidloader/consignees/ChosenCargoModel.h"

QList<consigneebook::ChosenConsignee> workbookRows(const QList<CargoRecord>& chosen)
{
    QList<consigneebook::ChosenConsignee> rows;
    rows.reserve(chosen.size());
    for (const CargoRecord& consignee : chosen)
        rows.append({ consignee.REG_NUMBER, consignee.NAME_FIRM, consignee.CARGO_VALUE, consignee.LOCATION,
            consignee.ID_FIN, consignee.NAME_DOC });
    return rows;
}

QList<consigneebook::FinanceSource> workbookFinance(const QList<FinanceSource>& finance)
{
    QList<consigneebook::FinanceSource> sources;
    sources.reserve(finance.size());
    // The identifier goes first here, while financeSources fills the window's own FinanceSource
    // with the name first.
    for (const FinanceSource& source : finance)
        sources.append({ source.ID_FINANCE, source.NAME_FINANCE });
    return sources;
}

consigneebook::ImportInput importInput(const CargoWorkbookLot& lot)
{
    consigneebook::ImportInput input;
    // offeredContractKinds takes a chosen record, so a temporary one carries the two flags to it.
    // They are passed as they came, unset included; the value_or(0) further down applies to the
    // copies handed to the import.
    for (const AvailableConsignee& available : lot.available) {
        CargoRecord flags;
        flags.IS_AGENCY_OK = available.IS_AGENCY;
        flags.IS_VISITOR_OK = available.IS_VISITOR;
        QList<consigneebook::ContractKind> kinds;
        for (const ContractKind& kind : offeredContractKinds(flags))
            kinds.append({ kind.code, kind.text });
        input.available.append({ available.ID_FIRM_CLIENT, available.CLIENT_NAME, available.REG_NUMBER,
            available.IS_AGENCY.value_or(0), available.IS_VISITOR.value_or(0), available.Row_Num.value_or(0),
            kinds });
    }
    input.finance = workbookFinance(lot.finance);
    for (const CargoRecord& consignee : lot.chosen)
        input.chosenFirms.insert(consignee.ID_FIRM);
    input.volumeDecimals = kJudgedVolumeDecimals;
    input.locationLength = ChosenCargoModel::kLocationLength;
    return input;
}

CargoRecord chosenFromImported(const consigneebook::ImportedConsignee& imported, const CargoWorkbookLot& lot)
{
    CargoRecord chosen;
    chosen.ID_FIRM = imported.idFirm;
    chosen.NAME_FIRM = imported.nameFirm;
    chosen.REG_NUMBER = imported.regNumber;
    chosen.LOCATION = imported.location;
    chosen.CARGO_VALUE = imported.cargoValue;
    chosen.ID_GOOD = lot.lotId;
    chosen.IS_AGENCY_OK = imported.isAgencyOk;
    chosen.IS_VISITOR_OK = imported.isVisitorOk;
    chosen.Row_num = imported.rowNum;
    chosen.ed_izm = lot.unit;
    chosen.ID_FIN = imported.idFin;
    // The default kind first, as for any consignee added; a kind the row names replaces it. A row
    // without a kind it may take is still reported, and keeps the default.
    applyDefaultContract(chosen, lot.defaults);
    // Name and identifier are replaced together, so the record cannot show one kind and carry
    // another.
    if (imported.idDoc) {
        chosen.NAME_DOC = imported.nameDoc;
        chosen.ID_DOC = imported.idDoc;
    }
    return chosen;
}
