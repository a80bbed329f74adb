/*
 * Keeps the chosen consignees of all lots in one flat list and tells the lots apart by ID_GOOD.
 * Readers get copies from lot, and a changed list comes back through replaceLot. CopyEditCargo
 * joins the two: it requests the available and the stored consignees, adds the stored ones to the
 * lot's present list and writes the result back in one step. CreateCargoWStrArray then flattens a
 * lot for sending.
 */
#include "bidloader/consignees/ConsigneeStore.h"

#include "bidloader/consignees/CargoValues.h"
#include "bidloader/consignees/ConsigneeLists.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <algorithm>

namespace {

// An unset number becomes an empty string, which keeps it distinct from a real 0.
QString optionalText(const std::optional<int>& number)
{
    return number ? QString::number(*number) : QString();
}

// A stored consignee of "opGetFirmsCargoData" as a chosen one of the lot; the flags stay empty
// until the available consignee of its firm gives them.
CargoRecord storedConsignee(const dataset::ClientDataSet& rows, int row, int lotId, const QString& unit)
{
    using namespace cargovalues;
    const auto value = [&rows, row](QStringView field) { return rows.valueAt(row, rows.fieldNo(field)); };
    CargoRecord consignee;
    consignee.ID_FIRM = requiredInt(value(u"ID_FIRM"), u"ID_FIRM");
    consignee.REG_NUMBER = text(value(u"REG_NUMBER"));
    consignee.NAME_FIRM = text(value(u"name_sh"));
    consignee.LOCATION = text(value(u"Location"));
    consignee.CARGO_VALUE = optionalFloat(value(u"Cargo_value"), u"Cargo_value");
    // The local identifier is used, not the one the lot is stored under, because the methods of
    // the store find a lot's records by it.
    consignee.ID_GOOD = lotId;
    // An empty financing source or contract kind stays empty, so the list's check asks for it
    // instead of the lot going out with a source or kind 0.
    consignee.ID_FIN = optionalInt(value(u"ID_FINANCE"), u"ID_FINANCE");
    consignee.Row_num = optionalInt(value(u"Row_Num"), u"Row_Num");
    consignee.ed_izm = unit;
    consignee.NAME_DOC = text(value(u"name_doc"));
    consignee.ID_DOC = optionalInt(value(u"ID_DOCUM_INVENTORY"), u"ID_DOCUM_INVENTORY");
    return consignee;
}

} // namespace

// The records are copies: changing them has no effect on the store until replaceLot is called.
QList<CargoRecord> ConsigneeStore::lot(int lotId) const
{
    QList<CargoRecord> consignees;
    for (const CargoRecord& consignee : m_consignees) {
        if (consignee.ID_GOOD == lotId)
            consignees.append(consignee);
    }
    return consignees;
}

void ConsigneeStore::replaceLot(int lotId, QList<CargoRecord> consignees)
{
    // The old records go first, or the new ones, which get the same identifier, would be removed
    // with them. The lot's records move to the end of the flat list: with lots 1, 2, 1, replacing
    // lot 1 by one consignee leaves 2, 1. An empty list just clears the lot.
    m_consignees.removeIf([lotId](const CargoRecord& consignee) { return consignee.ID_GOOD == lotId; });
    for (CargoRecord& consignee : consignees) {
        consignee.ID_GOOD = lotId;
        m_consignees.append(std::move(consignee));
    }
}

void ConsigneeStore::setLotUnit(int lotId, const QString& unit)
{
    // The unit is kept on the consignees themselves, so for a lot without any nothing is
    // remembered.
    for (CargoRecord& consignee : m_consignees) {
        if (consignee.ID_GOOD == lotId)
            consignee.ed_izm = unit;
    }
}

bool ConsigneeStore::hasConsignees(int lotId) const
{
    return std::any_of(m_consignees.begin(), m_consignees.end(),
        [lotId](const CargoRecord& consignee) { return consignee.ID_GOOD == lotId; });
}

QStringList ConsigneeStore::CreateCargoWStrArray(int lotId, int session) const
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    QStringList array;
    for (const CargoRecord& consignee : m_consignees) {
        if (consignee.ID_GOOD != lotId)
            continue;
        // Firm 7 with no volume, place A, source 3, no contract kind and session 50 gives "7", the
        // text of 0.0, "A", "3", "" and "50". Unset values still take their place, so a consignee
        // has six strings whatever is missing.
        array << QString::number(consignee.ID_FIRM)
              // A volume is a number on the wire: none is 0.
              << formats.floatToText(consignee.CARGO_VALUE.value_or(0.0)) << consignee.LOCATION
              << optionalText(consignee.ID_FIN) << optionalText(consignee.ID_DOC) << QString::number(session);
    }
    return array;
}

void ConsigneeStore::CopyEditCargo(Tdata_Mod& data, const SessionState& session, const QString& sessionStart,
    int id_good, int id_good_local, const QString& name_ed_izm, int vGetFromArch)
{
    // Both requests are made before the store is touched, so a failure in either leaves the lot as
    // it was.
    const QList<AvailableConsignee> available = loadAvailableConsignees(data, session, sessionStart);
    data.getFirmsCargoData(id_good, session.id_trader, vGetFromArch == 1 ? QStringLiteral("YES") : QString());
    const dataset::ClientDataSet& stored = *data.getFirmsCargoData_CDS;

    // Read whole before anything is added, so that a bad row adds nothing.
    QList<CargoRecord> copied;
    for (int row = 0; row < stored.recordCount(); ++row)
        copied.append(storedConsignee(stored, row, id_good_local, name_ed_izm));

    QList<CargoRecord> chosen = lot(id_good_local);
    for (CargoRecord& consignee : copied) {
        // The list checked grows in this loop, so a firm repeated among the stored rows is also
        // taken once: with firm 5 chosen and 5, 8, 8 stored, the lot ends with 5, 8.
        if (containsFirm(chosen, consignee.ID_FIRM))
            continue;
        const auto offered = std::find_if(available.begin(), available.end(),
            [&consignee](const AvailableConsignee& a) { return a.ID_FIRM_CLIENT == consignee.ID_FIRM; });
        // A stored firm that is not among the available ones is still copied, with its flags
        // unset.
        if (offered != available.end()) {
            consignee.IS_AGENCY_OK = offered->IS_AGENCY;
            consignee.IS_VISITOR_OK = offered->IS_VISITOR;
        }
        // Comes after the flags are filled in, since they decide which kind the consignee may
        // take.
        applyDefaultContract(consignee, m_defaults);
        chosen.append(consignee);
    }
    replaceLot(id_good_local, chosen);
}
