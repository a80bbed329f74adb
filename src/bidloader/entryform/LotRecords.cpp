/*
 * Ties each lot to its payment terms through a number written into the lot's "id_good" cell.
 * Adding a lot draws the number, stores it in the row and opens a record under it; later calls
 * find the record by that number, so it must stay in the row until the record has been removed.
 */
#include "bidloader/entryform/LotRecords.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "dataset/ClientDataSet.h"

int iNodeCounter = 1;

LotRecords::LotRecords(LotRowsModel& rows, Tdata_Mod& data)
    : m_rows(rows)
    , m_data(data)
    , m_paymentTerms(*data.usl_opl_db_CDS)
{
}

QModelIndex LotRecords::addLot()
{
    const QModelIndex lot = m_rows.addLot();
    // The counter only moves forward here, so a removed lot's number is not given out again by
    // this method.
    const int lotKey = iNodeCounter++;
    m_rows.setCell(lot, m_rows.columnIndex(u"id_good"), UniCell::of(lotKey));
    m_paymentTerms.add(lotKey);
    return lot;
}

void LotRecords::removeLots(int firstLot, int lastLot)
{
    // From the last lot up: the records of a form's newest lots are the data module's last ones,
    // and taking a record from the end moves no other.
    const int keyColumn = m_rows.columnIndex(u"id_good");
    for (int lot = lastLot; lot >= firstLot; --lot) {
        // A lot whose cell holds no key is passed over.
        const UniCell key = m_rows.cell(m_rows.index(lot, 0), keyColumn);
        if (key.hasValue())
            removeLot(key.value().toInt());
    }
}

void LotRecords::removeLot(int lotKey)
{
    m_paymentTerms.remove(lotKey);
}

bool LotRecords::hasLot(int lotKey) const
{
    return m_paymentTerms.contains(lotKey);
}

QStringList LotRecords::wireArray(int lotKey) const
{
    return m_paymentTerms.wireArray(lotKey);
}

void LotRecords::loadStoredLot(int storedLotId, int lotKey, bool fromArchive)
{
    m_data.GetUslOplFromDB(storedLotId, fromArchive ? 1 : 0);
    dataset::ClientDataSet& stored = *m_data.get_usl_opl_db_CDS;
    // If no stored row is found, default terms are put under the key.
    PaymentTerms terms;
    if (!stored.isEmpty()) {
        stored.first();
        terms = PaymentTerms::fromRow(stored);
    }
    m_paymentTerms.put(lotKey, terms);
}

int LotRecords::lotKeyOf(const QModelIndex& row) const
{
    const int keyColumn = m_rows.columnIndex(u"id_good");
    UniCell key = m_rows.cell(row, keyColumn);
    // Only a missing cell falls back to the lot; a position with its own "id_good" keeps it.
    if (key.isMissing() && row.parent().isValid())
        key = m_rows.cell(row.parent(), keyColumn);
    return key.value().toInt();
}
