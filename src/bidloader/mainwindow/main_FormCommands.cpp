// The main window's commands on the bids of the views: deleting a lot, the search over all sessions,
// the quota start prices and the consignees of a viewed lot.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/CargoInfo.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/gui/MessageBox.h"

#include <QTabWidget>

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

void Tmain_Form::tool_del_TBClick()
{
    if (m_activePage == PageEdit && m_goodsGroups->chosenName().isEmpty())
        return;
    if (m_activePage == PageCurrentBids)
        m_views->deleteViewedLot();
    else
        m_editCommands->deleteFocusedFormRow();
}

void Tmain_Form::btnFirmsCargoTBClick()
{
    if (m_activePage == PageCurrentBids || m_activePage == PageArchive)
        m_views->showViewedConsignees(m_activePage == PageArchive);
    else
        m_editCommands->editConsigneesOfFocusedLot();
}
