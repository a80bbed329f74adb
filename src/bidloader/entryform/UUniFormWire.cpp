// The bid-entry form's lots as they travel.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/entryform/UniBidModel.h"

LotWireForm TUniForm::wireForm() const
{
    return LotWireForm(m_model ? m_model->columns() : QList<UniColumnSpec>());
}
