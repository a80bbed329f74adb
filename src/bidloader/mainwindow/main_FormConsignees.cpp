// The consignee command of the main window.
#include "bidloader/mainwindow/main_Form.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/UUniForm.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

#include <QLabel>

void Tmain_Form::editConsigneesOfFocusedLot()
{
    TUniForm* form = getUniFormObj();
    if (!form || !firmsCargo)
        return;
    form->dictionaries().LoadComboFinanceFirmCargo();
    // The consignees belong to the lot, whichever of its rows is focused.
    const QModelIndex lot = form->focusedLot();
    if (!lot.isValid())
        return;
    // The unit is passed on to the consignee window with the lot, so an empty one stops the
    // command with a message to the user.
    const UniCell unit = form->cell(lot, u"Name_ed_izm");
    if (unit.isEmpty()) {
        platform::MessageBox::show(this, QStringLiteral("Заполните поле единица измерения"));
        return;
    }
    const UniCell lotId = form->cell(lot, u"Id_good");
    // toInt reports failure through the flag: "12" gives 12, while an empty or non-numeric cell
    // gives 0 with the flag false. The flag keeps that 0 from passing as a lot.
    bool isNumber = false;
    const int localId = lotId.value().toInt(&isNumber);
    if (!isNumber)
        throw platform::Error(QStringLiteral("The focused lot has no local identifier (\"id_good\" is '%1')")
                                  .arg(lotId.text()));
    firmsCargo().ShowForLot(localId, unit.text(), m_session.time_begin);
}

void Tmain_Form::copyStoredLotConsignees(
    int storedLotId, int localLot, const QString& unitName, bool fromArchive)
{
    if (!m_consigneeStore)
        return;
    // The session state decides the number of copies. A count of 2 makes two calls with the same
    // arguments, and 0 or less makes none.
    for (int copy = m_session.storedLotConsigneeCopies(fromArchive); copy > 0; --copy)
        m_consigneeStore->CopyEditCargo(
            m_data, m_session, m_session.time_begin, storedLotId, localLot, unitName, fromArchive ? 1 : 0);
}
