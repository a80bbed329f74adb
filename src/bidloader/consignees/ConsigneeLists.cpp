/*
 * Turns two datasets of the data module into the lists the consignee window works with.
 * loadAvailableConsignees makes a request and then reads the dataset that belongs to it, while
 * financeSources makes no request and reads what is already held. Both find the field numbers
 * once, before the loop over the rows.
 */
#include "bidloader/consignees/ConsigneeLists.h"

#include "bidloader/consignees/CargoValues.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"

QList<AvailableConsignee> loadAvailableConsignees(
    Tdata_Mod& data, const SessionState& session, const QString& sessionStart)
{
    // Has to run before the field lookups and the loop, which read the dataset of this request.
    data.getFirmsCargo(session.id_firm, session.id_trader, sessionStart);
    const dataset::ClientDataSet& rows = *data.getFirmsCargo_CDS;
    const int idFirm = rows.fieldNo(u"ID_FIRM_CLIENT");
    const int name = rows.fieldNo(u"CLIENT_NAME");
    const int regNumber = rows.fieldNo(u"REG_NUMBER");
    const int agency = rows.fieldNo(u"IS_AGENCY");
    const int visitor = rows.fieldNo(u"IS_VISITOR");
    const int rowNum = rows.fieldNo(u"Row_Num");
    QList<AvailableConsignee> available;
    for (int row = 0; row < rows.recordCount(); ++row) {
        // The firm's identifier is required; the flags and the row number may be missing and then
        // stay unset instead of becoming 0.
        available.append({ cargovalues::requiredInt(rows.valueAt(row, idFirm), u"ID_FIRM_CLIENT"),
            cargovalues::text(rows.valueAt(row, name)), cargovalues::text(rows.valueAt(row, regNumber)),
            cargovalues::optionalInt(rows.valueAt(row, agency), u"IS_AGENCY"),
            cargovalues::optionalInt(rows.valueAt(row, visitor), u"IS_VISITOR"),
            cargovalues::optionalInt(rows.valueAt(row, rowNum), u"Row_Num") });
    }
    return available;
}

QList<FinanceSource> financeSources(const Tdata_Mod& data)
{
    const dataset::ClientDataSet& rows = *data.cdsFinance;
    QList<FinanceSource> sources;
    // With no open dataset the list is empty, and the fields are not looked up.
    if (!rows.isActive())
        return sources;
    const int name = rows.fieldNo(u"NAME_FINANCE");
    const int id = rows.fieldNo(u"ID_FINANCE");
    for (int row = 0; row < rows.recordCount(); ++row)
        sources.append({ cargovalues::text(rows.valueAt(row, name)),
            cargovalues::requiredInt(rows.valueAt(row, id), u"ID_FINANCE") });
    return sources;
}
