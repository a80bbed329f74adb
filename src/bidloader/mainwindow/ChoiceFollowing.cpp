/*
 * Brings the rest of the main window in line when a session or a goods group is chosen. The
 * constructor ties the two choosers' signals to handlers: a cleared session choice disables the
 * pages, a chosen one enables them and renews views, header and forms, and a closed goods-group
 * list puts the group's entry form on show. Both handlers have the forms follow the session, and
 * the goods-group one does so only after the new form has been made.
 */
#include "bidloader/mainwindow/ChoiceFollowing.h"

#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/MainCommands.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/PageCommandRules.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "bidloader/session/SessionState.h"

#include <QTabWidget>

using namespace mainform;

ChoiceFollowing::ChoiceFollowing(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    connect(&m_parts.sessionChoice, &SessionChoice::choiceChanging, this, [this] {
        if (m_parts.forms.count() > 0) {
            m_parts.goodsGroups.clearPanel();
            if (m_batchSend)
                m_batchSend->ReloadSessions();
        }
    });
    // Raised from the session look-up's handlers, which are guarded there.
    connect(&m_parts.sessionChoice, &SessionChoice::choiceCleared, this,
        [this] { m_parts.pages.setEnabled(false); });
    connect(&m_parts.sessionChoice, &SessionChoice::sessionChosen, this, [this] { takeChosenSession(); });
    connect(&m_parts.goodsGroups, &GoodsGroupChoice::closeUp, this,
        [this] { runGuarded([this] { cbGoodsGroupPropertiesCloseUp(); }); });
}

void ChoiceFollowing::takeChosenSession()
{
    const MainCommands& commands = m_parts.commands;
    enableCommand({ commands.tool_edit_TB, commands.editMenuItem }, false);
    enableCommand({ commands.tool_seek_TB, commands.seekMenuItem }, true);
    m_parts.pages.setEnabled(true);
    if (m_parts.session.firm_is_broker)
        m_parts.clientHeader.LoadBrokerClients();
    m_parts.sessionChoice.holdChoice();
    m_parts.views.replaceViews();
    m_parts.forms.followSession();
    // Off first, so that a state left by the session before does not last; the final step turns it
    // on again only in the address-deal stage with the edit page active.
    enableCommand({ commands.set_start_price_TB }, false);
    m_parts.clientHeader.headerGrid()->allowChoices();
    if (m_parts.session.inAddressDealStage() && m_parts.activePage() == PageEdit)
        enableCommand({ commands.set_start_price_TB }, true);
}

void ChoiceFollowing::cbGoodsGroupPropertiesCloseUp()
{
    const MainCommands& commands = m_parts.commands;
    const int code = m_parts.goodsGroups.takeChoice();
    // -1 stands for no group: batch sending is closed and the form on show is left alone.
    if (code == -1) {
        enableCommand({ commands.packet_TB }, false);
        if (m_batchSend)
            m_batchSend->HideAndClearLog();
        return;
    }
    // Choosing the group already on show ends here, so its form and the commands keep their state.
    if (code == m_parts.forms.goodsGroupOnShow())
        return;
    // A failure leaves by exception, so the commands and the held choice below change only once
    // the new form is on show.
    showFormOfChosenGroup(code);
    m_parts.pageRules.setEditCommandState();
    enableCommand({ commands.tool_seek_TB, commands.seekMenuItem }, false);
    enableCommand({ commands.tool_add_TB, commands.addMenuItem }, true);
    m_parts.goodsGroups.holdChoice(true);
    m_parts.editCommands.setBtnFirmCargoUniForm();
    m_parts.forms.followSession();
}

void ChoiceFollowing::showFormOfChosenGroup(int code)
{
    try {
        m_parts.forms.ShowGoodsGroupForm(code);
    } catch (...) {
        // The form on show stays on show: the goods group chosen is again the one it belongs to.
        m_parts.goodsGroups.showGroupOf(m_parts.forms.goodsGroupOnShow());
        // Passed on so that the caller's remaining steps are skipped; for the combo's handler,
        // runGuarded then reports it.
        throw;
    }
}
