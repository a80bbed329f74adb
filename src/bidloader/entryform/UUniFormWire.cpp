// The bid-entry form's lots as they travel.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotWireForm.h"

LotWireForm TUniForm::wireForm() const
{
    return LotWireForm(lot_rows ? lot_rows->columns() : QList<UniColumnSpec>());
}
