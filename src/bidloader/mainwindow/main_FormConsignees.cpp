// The consignee command of the main window.
#include "bidloader/mainwindow/main_Form.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/entryform/UUniForm.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

#include <QLabel>

void Tmain_Form::editConsigneesOfFocusedLot()
{
    TUniForm* form = getUniFormObj();
    if (!form || !firmsCargo)
        return;
    form->LoadComboFinanceFirmCargo();
    // The consignees belong to the lot, whichever of its rows is focused.
    const QModelIndex lot = form->focusedLot();
    if (!lot.isValid())
        return;
    const UniCell unit = form->cell(lot, u"Name_ed_izm");
    if (unit.isEmpty()) {
        platform::MessageBox::show(this, QStringLiteral("Заполните поле единица измерения"));
        return;
    }
    const UniCell lotId = form->cell(lot, u"Id_good");
    bool isNumber = false;
    const int localId = lotId.value().toInt(&isNumber);
    if (!isNumber)
        throw platform::Error(QStringLiteral("The focused lot has no local identifier (\"id_good\" is '%1')")
                                  .arg(lotId.text()));
    firmsCargo().ShowForLot(localId, unit.text(), session_state.time_begin);
}

void Tmain_Form::copyStoredLotConsignees(
    int storedLotId, int localLot, const QString& unitName, bool fromArchive)
{
    if (!consignee_store)
        return;
    for (int copy = session_state.storedLotConsigneeCopies(fromArchive); copy > 0; --copy)
        consignee_store->CopyEditCargo(data_module, session_state, session_state.time_begin, storedLotId,
            localLot, unitName, fromArchive ? 1 : 0);
}
