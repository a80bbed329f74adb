#pragma once

#include "bidloader/entryform/frames/PaymentTermsStore.h"

#include <QModelIndex>
#include <QStringList>

class LotRowsModel;
class Tdata_Mod;

// Local number of the next lot; 1 at start-up. Lots take their "id_good" from it.
extern int iNodeCounter;

// What the form keeps of each of its lots beside the lot's rows, keyed by the lot's local
// "id_good": its payment terms (the delivery period and the volumes live in the rows themselves).
// The records work with no editor open: a lot gets its record when added and loses it when taken
// out of the table, the sending code takes a lot's wire array, the loading code takes over a stored
// lot's record.
class LotRecords {
public:
    LotRecords(LotRowsModel& rows, Tdata_Mod& data);

    // A new lot at the end of the rows with its local identifier and its record.
    QModelIndex addLot();
    // Takes the records of lots firstLot..lastLot out (before their rows go).
    void removeLots(int firstLot, int lastLot);
    void removeLot(int lotKey);
    bool hasLot(int lotKey) const;
    // The payment terms' thirteen strings the lot sends beside its rows.
    QStringList wireArray(int lotKey) const;
    // Takes over the record of a lot stored at the exchange as the record of local lot `lotKey`.
    void loadStoredLot(int storedLotId, int lotKey, bool fromArchive);
    // The local key of the lot of `row`: its "id_good", or its lot's for a position without one.
    int lotKeyOf(const QModelIndex& row) const;

    PaymentTermsStore& paymentTerms() { return m_paymentTerms; }

private:
    LotRowsModel& m_rows;
    Tdata_Mod& m_data;
    PaymentTermsStore m_paymentTerms;
};
