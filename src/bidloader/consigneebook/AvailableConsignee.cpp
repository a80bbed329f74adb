/*
 * Turns an offered consignee into a record for one lot by copying fields; the workbook import then
 * fills in volume, place, source and contract kind.
 */
#include "bidloader/consigneebook/AvailableConsignee.h"

CargoRecord chosenConsignee(const AvailableConsignee& available, int lotId, const QString& unit)
{
    CargoRecord chosen;
    chosen.ID_FIRM = available.ID_FIRM_CLIENT;
    chosen.NAME_FIRM = available.CLIENT_NAME;
    chosen.ID_GOOD = lotId;
    chosen.IS_AGENCY_OK = available.IS_AGENCY;
    chosen.IS_VISITOR_OK = available.IS_VISITOR;
    chosen.Row_num = available.Row_Num;
    chosen.REG_NUMBER = available.REG_NUMBER;
    chosen.ed_izm = unit;
    return chosen;
}
