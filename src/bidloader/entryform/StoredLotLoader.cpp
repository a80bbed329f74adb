// Loading a lot stored at the exchange into the bid-entry form as a new local lot.
#include "bidloader/entryform/StoredLotLoader.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/gui/MessageBox.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcEditLot, "harvella.bidloader.editlot")

const QString kNotATemplate
    = QStringLiteral("Выбранный Вами лот не может использоваться как шаблон. Попробуйте выбрать другой лот.");

// The column of the unit of measure's name, whose value goes with the consignees.
constexpr int kUnitColumn = 28;

QList<StoredLotField> storedFields(const dataset::ClientDataSet& answer)
{
    const int number = answer.fieldNo(u"field_number");
    const int data = answer.fieldNo(u"field_data");
    const int code = answer.fieldNo(u"code_nsi");
    QList<StoredLotField> fields;
    for (int row = 0; row < answer.recordCount(); ++row) {
        bool isNumber = false;
        const int fieldNumber = answer.valueAt(row, number).toInt(&isNumber);
        fields.append({ isNumber ? fieldNumber : -1, answer.valueAt(row, data), answer.valueAt(row, code) });
    }
    return fields;
}

} // namespace

StoredLotLoader::StoredLotLoader(QWidget& owner, LotRowsModel& rows, LotTreeView& view, LotRecords& records,
    LotPrices& prices, const SessionState& session, MainWindowRequests& mainWindow, Tdata_Mod& data)
    : m_owner(owner)
    , m_rows(rows)
    , m_view(view)
    , m_records(records)
    , m_prices(prices)
    , m_session(session)
    , m_mainWindow(mainWindow)
    , m_data(data)
{
}

bool StoredLotLoader::GetDBEditLot(
    const QString& sIdGood, const QString& sAddGood, const QString& sIsMyLot, const QString& sFromOff)
{
    m_data.GetDBEditLotData(sIdGood, sAddGood, sIsMyLot, sFromOff);
    if (m_rows.columnCount() == 0) {
        platform::MessageBox::show(&m_owner, kNotATemplate);
        return false;
    }
    const bool addressDeals = m_session.inAddressDealStage();
    if (addressDeals && m_rows.lotCount() > 0) {
        platform::MessageBox::show(&m_owner,
            QStringLiteral(
                "В стадии сессии \"Открыт прием адресных заявок\" в окне редактирования не должно "
                "находиться более одной заявки!. Для переноса выбранной архивной заявки удалите заявки "
                "в окне редактирования."));
        return false;
    }
    // The whole answer is checked before a row is added: a lot is taken whole or not at all.
    const LotWireForm wire(m_rows.columns());
    const QList<StoredLotField> fields = storedFields(*m_data.cdsGetDBEditLot);
    const QString defect = wire.storedLotDefect(fields);
    if (!defect.isEmpty()) {
        qCWarning(lcEditLot) << "stored lot" << sIdGood << "refused:" << defect;
        platform::MessageBox::show(&m_owner, kNotATemplate);
        return false;
    }
    const QList<LotWireForm::Row> stored = wire.rowsOf(fields);
    const bool fromArchive = !sFromOff.isEmpty();
    const int storedLotId = sIdGood.toInt();

    const QModelIndex lot = m_records.addLot();
    m_view.focusRow(lot);
    const int keyColumn = m_rows.columnIndex(u"id_good");
    const UniCell localKey = m_rows.cell(lot, keyColumn);
    const int lotKey = localKey.value().toInt();
    const int placeDestCodes = m_rows.columnIndex(u"STAT_CODE_25");
    const auto cellOf = [&](const QModelIndex& row, QStringView name) {
        return m_rows.cell(row, m_rows.columnIndex(name));
    };
    const auto write = [&](const QModelIndex& row, QStringView name, const UniCell& value) {
        m_rows.setCell(row, m_rows.columnIndex(name), value);
    };
    QModelIndex row;
    try {
        for (int r = 0; r < stored.size(); ++r) {
            if (r == 0) {
                row = lot;
            } else {
                row = m_rows.addPosition(lot);
                m_view.expand(lot);
            }
            const LotWireForm::Row& cells = stored.at(r);
            for (int column = 0; column < cells.size(); ++column) {
                if (!cells.at(column).isUnset())
                    m_rows.setCell(row, column, cells.at(column));
            }
            if (addressDeals) {
                // The destinations the answer may name later are those of the stored lot.
                write(row, u"SET_PLACE_DEST", m_rows.cell(row, placeDestCodes));
                if (fromArchive)
                    write(row, u"ADD_INFORMATION", UniCell::null());
            }
            m_prices.setPrices(row);
        }
        // The lot is a new local lot, whatever the stored one was numbered.
        m_rows.setCell(lot, keyColumn, localKey);
        m_records.loadStoredLot(storedLotId, lotKey, fromArchive);
        m_mainWindow.copyStoredLotConsignees(
            storedLotId, lotKey, stored.first().value(kUnitColumn).text(), fromArchive);
        if (addressDeals) {
            m_mainWindow.ApplyEditLotClient({ cellOf(row, u"ID_SALER").value(),
                cellOf(row, u"CLIENT_REG_NUMBER").value(), cellOf(row, u"ID_FIRM_BRANCH").value() });
        }
    } catch (...) {
        // A lot is taken whole or not at all: one the exchange failed to give all of, or whose
        // client could not be taken over, leaves again, and its records with it.
        m_rows.removeRows(lot.row(), 1, lot.parent());
        throw;
    }
    m_view.expand(lot);
    return true;
}
