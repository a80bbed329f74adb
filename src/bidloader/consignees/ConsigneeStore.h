#pragma once

#include "bidloader/consigneebook/CargoRecord.h"
#include "bidloader/consignees/CargoRules.h"

#include <QList>
#include <QString>
#include <QStringList>

class Tdata_Mod;
struct SessionState;

// The consignees chosen for the lots of the bid-entry forms during the run, keyed by the lot's
// local identifier ("id_good" of its top row), in the order they were chosen. The consignee window
// edits one lot's list; sending reads a lot's consignee array; loading a stored lot copies its
// consignees in. None of it needs a window.
class ConsigneeStore {
public:
    // The chosen consignees of the lot, in list order.
    QList<CargoRecord> lot(int lotId) const;
    // Replaces the lot's consignees by the list (each gets the lot's identifier).
    void replaceLot(int lotId, QList<CargoRecord> consignees);
    // Every consignee of the lot gets that unit of measure.
    void setLotUnit(int lotId, const QString& unit);
    bool hasConsignees(int lotId) const;

    // What the consignee window's default boxes show; consignees added to any lot follow them.
    const ConsigneeDefaults& defaults() const { return m_defaults; }
    void setDefaults(const ConsigneeDefaults& defaults) { m_defaults = defaults; }

    // The consignee array of the lot for a bid sent to `session`: six strings per consignee, in
    // list order: ID_FIRM, CARGO_VALUE (general form, up to 15 significant digits, the program's
    // decimal separator, no grouping), LOCATION, ID_FIN, ID_DOC (each empty when not set), and
    // the session the bid goes to. Empty for a lot without consignees. Whether the lot carries
    // consignees at all (a virtual client's lot paid from the finance source 17) is the sender's
    // decision: a lot that does not sends an empty array.
    QStringList CreateCargoWStrArray(int lotId, int session) const;

    // Copies the consignees the exchange holds for the stored lot `id_good` (of the archive when
    // vGetFromArch is 1) into the lot `id_good_local` with the unit `name_ed_izm`; firms already
    // chosen for that lot are kept as they are. The flags of each come from the consignees
    // available to the signed-in firm in the session that starts at sessionStart; each gets the
    // default contract kind when it may take it. Failures of the exchange propagate.
    void CopyEditCargo(Tdata_Mod& data, const SessionState& session, const QString& sessionStart, int id_good,
        int id_good_local, const QString& name_ed_izm, int vGetFromArch);

private:
    QList<CargoRecord> m_consignees; // of every lot
    ConsigneeDefaults m_defaults;
};
