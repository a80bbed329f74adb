// Loading a lot stored at the exchange into the bid-entry form as a new local lot.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/entryform/frames/LotFrame.h"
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

bool TUniForm::GetDBEditLot(
    const QString& sIdGood, const QString& sAddGood, const QString& sIsMyLot, const QString& sFromOff)
{
    data_mod.GetDBEditLotData(sIdGood, sAddGood, sIsMyLot, sFromOff);
    if (columnCount() == 0) {
        platform::MessageBox::show(this, kNotATemplate);
        return false;
    }
    const bool addressDeals = session_state.inAddressDealStage();
    if (addressDeals && hasRows()) {
        platform::MessageBox::show(this,
            QStringLiteral(
                "В стадии сессии \"Открыт прием адресных заявок\" в окне редактирования не должно "
                "находиться более одной заявки!. Для переноса выбранной архивной заявки удалите заявки "
                "в окне редактирования."));
        return false;
    }
    // The whole answer is checked before a row is added: a lot is taken whole or not at all.
    const LotWireForm wire = wireForm();
    const QList<StoredLotField> fields = storedFields(*data_mod.cdsGetDBEditLot);
    const QString defect = wire.storedLotDefect(fields);
    if (!defect.isEmpty()) {
        qCWarning(lcEditLot) << "stored lot" << sIdGood << "refused:" << defect;
        platform::MessageBox::show(this, kNotATemplate);
        return false;
    }
    const QList<LotWireForm::Row> stored = wire.rowsOf(fields);
    const bool fromArchive = !sFromOff.isEmpty();
    const int storedLotId = sIdGood.toInt();

    const QModelIndex lot = addLot();
    const UniCell localKey = cell(lot, u"id_good");
    const int lotKey = localKey.value().toInt();
    const int placeDestCodes = columnIndex(u"STAT_CODE_25");
    QModelIndex row;
    try {
        for (int r = 0; r < stored.size(); ++r) {
            row = r == 0 ? lot : addPosition(lot);
            const LotWireForm::Row& cells = stored.at(r);
            for (int column = 0; column < cells.size(); ++column) {
                if (!cells.at(column).isUnset())
                    setCell(row, column, cells.at(column));
            }
            if (addressDeals) {
                // The destinations the answer may name later are those of the stored lot.
                setCell(row, u"SET_PLACE_DEST", cell(row, placeDestCodes));
                if (fromArchive)
                    setCell(row, u"ADD_INFORMATION", UniCell::null());
            }
            setPrices(row);
        }
        // The lot is a new local lot, whatever the stored one was numbered.
        setCell(lot, u"id_good", localKey);
        for (LotFrame* frame : lotFrames())
            frame->loadStoredLot(storedLotId, lotKey, fromArchive);
        main_window.copyStoredLotConsignees(
            storedLotId, lotKey, stored.first().value(kUnitColumn).text(), fromArchive);
        if (addressDeals) {
            main_window.ApplyEditLotClient({ cell(row, u"ID_SALER").value(),
                cell(row, u"CLIENT_REG_NUMBER").value(), cell(row, u"ID_FIRM_BRANCH").value() });
        }
    } catch (...) {
        // A lot is taken whole or not at all: one the exchange failed to give all of, or whose
        // client could not be taken over, leaves again, and its records with it.
        lot_rows->removeRows(lot.row(), 1, lot.parent());
        reportLotCount();
        throw;
    }
    cxTreeList1->expand(lot);
    reportLotCount();
    return true;
}
