// The main window's add, delete and consignees commands: on a viewed lot or on the form on show, by
// page.
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"

void Tmain_Form::tool_add_TBClick()
{
    const OverrideCursor busy(Qt::BusyCursor);
    if (m_activePage == PageEdit && m_goodsGroups->chosenName().isEmpty())
        return;
    m_editCommands->tool_add_TBClick();
}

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
