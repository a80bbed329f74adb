/*
 * Decides which commands are enabled or visible for the page on show: the current bids, the
 * archive or the edit page. showingPage() picks the rules of the new page; both list pages start
 * from setViewCommandState() and then correct it, so a later call overrides an earlier one and the
 * order of the calls matters. The result is held in the actions themselves, and
 * setEditCommandState() even reads one of them back. Showing a page also repaints its bids, hides
 * command windows that do not belong to it and tells the deposit button that its page was left.
 */
#include "bidloader/mainwindow/PageCommandRules.h"

#include "bidloader/entryform/LotMarks.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/MainCommands.h"
#include "bidloader/mainwindow/SessionChoice.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"

#include <QAction>

using namespace mainform;

PageCommandRules::PageCommandRules(const MainCommands& commands, const SessionState& session,
    const SessionChoice& sessionChoice, const SessionViews& views, const GoodsGroupForms& forms,
    const GoodsGroupChoice& goodsGroups, Hooks hooks)
    : m_commands(commands)
    , m_session(session)
    , m_sessionChoice(sessionChoice)
    , m_views(views)
    , m_forms(forms)
    , m_goodsGroups(goodsGroups)
    , m_hooks(std::move(hooks))
{
}

// Comes after construction because the two windows are handed over separately. Only their
// addresses are kept; ownership stays with the caller.
void PageCommandRules::attachCommandWindows(QWidget& batchSend, QWidget& search)
{
    m_batchSend = &batchSend;
    m_search = &search;
}

// The common start for the two list pages: everything that changes bids goes off, then single
// commands come back. With a session on show, rows in the tree and iMyBidIsSelected at 1, seek,
// edit and delete end up enabled, add and send disabled.
void PageCommandRules::setViewCommandState()
{
    enableCommand({ m_commands.tool_add_TB, m_commands.addMenuItem, m_commands.tool_del_TB,
                      m_commands.deleteMenuItem, m_commands.tool_send_TB, m_commands.tool_send },
        false);
    if (m_sessionChoice.hasSessionNumber()) {
        // With a session number but no session on show, the seek commands keep the state they had.
        if (m_sessionChoice.showsSession())
            enableCommand({ m_commands.tool_seek_TB, m_commands.seekMenuItem }, true);
        enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem }, false);
    } else {
        enableCommand({ m_commands.tool_seek_TB, m_commands.seekMenuItem }, false);
    }
    // Must follow the block above, which disables edit whenever there is a session number; rows in
    // the tree of current bids bring it back.
    if (m_views.currentBids() && m_views.currentBids()->bidTreeHasRows()) {
        enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem }, true);
        if (m_session.iMyBidIsSelected == 1)
            enableCommand({ m_commands.tool_del_TB, m_commands.deleteMenuItem }, true);
    }
}

// A page number outside the three known ones changes nothing.
void PageCommandRules::showingPage(int newPage)
{
    switch (newPage) {
    case PageCurrentBids: showingCurrentBids(); break;
    case PageArchive: showingArchive(); break;
    case PageEdit: showingEditPage(); break;
    default: break;
    }
}

// Switches off edit and seek, which showingEditPage() does not touch. The other pages need nothing
// more here.
void PageCommandRules::pageShown(int page)
{
    if (page == PageEdit)
        enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem, m_commands.tool_seek_TB,
                          m_commands.seekMenuItem },
            false);
}

void PageCommandRules::showingCurrentBids()
{
    m_commands.btnFirmsCargoTB->setVisible(m_session.isSessionType4());
    setViewCommandState();
    enableCommand({ m_commands.seek_in_session_TB }, true);
    enableCommand({ m_commands.set_start_price_TB }, false);
    // Without the view there is nothing to refresh or repaint, so the rest is skipped; the batch
    // command and the batch window then stay as they are.
    if (!m_views.currentBids()) {
        m_commands.btnFirmsCargoTB->setVisible(false);
        return;
    }
    // setViewCommandState() allowed editing because the tree has rows; this takes it back when the
    // filter row has no node.
    if (!m_views.currentBids()->filterRowHasNode())
        enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem }, false);
    // Narrows the first setting: a session of type 4 alone is not enough, the tree must have rows
    // too.
    m_commands.btnFirmsCargoTB->setVisible(
        m_views.currentBids()->bidTreeHasRows() && m_session.isSessionType4());
    // A bid was sent since the last refresh: list it.
    if (m_hooks.bidSentSinceRefresh())
        m_hooks.refresh();
    // Comes after the possible refresh, so the repaint covers the rows it brought.
    m_views.currentBids()->repaintBids();
    // The deposit is checked only when reshowWhenDown() returns false.
    if (!m_views.currentBids()->deposit().reshowWhenDown())
        m_hooks.checkDeposit();
    enableCommand({ m_commands.packet_TB }, false);
    hideWindow(m_batchSend);
}

void PageCommandRules::showingArchive()
{
    m_commands.btnFirmsCargoTB->setVisible(m_session.isSessionType4());
    setViewCommandState();
    // Has to follow setViewCommandState(), which may just have enabled delete on account of the
    // current bids.
    enableCommand({ m_commands.tool_del_TB, m_commands.deleteMenuItem, m_commands.seek_in_session_TB,
                      m_commands.set_start_price_TB },
        false);
    hideWindow(m_search);
    // Hidden by default, and shown again below only for an archive with rows in a session of type
    // 4.
    m_commands.btnFirmsCargoTB->setVisible(false);
    if (m_views.archive()) {
        const bool hasRows = m_views.archive()->bidTreeHasRows();
        // Replaces the state taken from the current bids: on this page the archive's own rows
        // decide about editing.
        enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem }, hasRows);
        m_commands.btnFirmsCargoTB->setVisible(hasRows && m_session.isSessionType4());
        m_views.archive()->repaintBids();
    }
    if (m_views.currentBids())
        m_views.currentBids()->deposit().pageLeft(false);
    enableCommand({ m_commands.packet_TB }, false);
    hideWindow(m_batchSend);
}

// Prepares the commands for entering bids. The button for consignees changes only when the form
// gives a clear answer: no rows hides it, and a focused row with a finance source in a type 4
// session lets offersConsignees() decide. In the other cases it keeps its visibility.
void PageCommandRules::showingEditPage()
{
    if (m_forms.lastMade()) {
        if (TUniForm* form = m_forms.getUniFormObj()) {
            if (!form->hasRows()) {
                m_commands.btnFirmsCargoTB->setVisible(false);
            } else if (m_session.isSessionType4() && form->hasFocusedRow()) {
                const QString financeSource = form->focusedFinanceSource();
                if (!financeSource.isEmpty())
                    m_commands.btnFirmsCargoTB->setVisible(m_session.offersConsignees(financeSource));
            }
        }
    }
    enableCommand({ m_commands.tool_send_TB, m_commands.tool_send, m_commands.tool_add_TB,
                      m_commands.addMenuItem, m_commands.tool_del_TB, m_commands.deleteMenuItem },
        true);
    enableCommand({ m_commands.seek_in_session_TB, m_commands.set_start_price_TB }, false);
    hideWindow(m_search);
    if (m_views.currentBids())
        m_views.currentBids()->deposit().pageLeft(true);
    // Must come after the general settings above, because it reverses two of them: the add button
    // goes off again and the start price command comes on.
    if (m_session.inAddressDealStage()) {
        enableCommand({ m_commands.tool_add_TB }, false);
        enableCommand({ m_commands.set_start_price_TB }, true);
    }
    // Send was enabled above without regard to the marked lots, so the form's marks are asked to
    // bring its state up to date.
    if (m_forms.goodsGroupOnShow() != 0) {
        if (TUniForm* form = m_forms.getUniFormObj())
            form->marks().scheduleSendStateUpdate();
    }
}

void PageCommandRules::setEditCommandState()
{
    enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem, m_commands.tool_seek_TB,
                      m_commands.seekMenuItem },
        false);
    // Without a chosen goods group only edit and seek are switched off; add, delete and send keep
    // their state.
    if (m_goodsGroups.chosenName().isEmpty())
        return;
    enableCommand(
        { m_commands.tool_add_TB, m_commands.addMenuItem, m_commands.tool_del_TB, m_commands.deleteMenuItem },
        true);
    // Single and batch sending exclude each other: while packet_TB is enabled both send commands
    // are off. Its state must therefore be settled before this method is called.
    enableCommand({ m_commands.tool_send_TB, m_commands.tool_send }, !m_commands.packet_TB->isEnabled());
    enableCommand({ m_commands.tool_seek_TB, m_commands.seekMenuItem }, false);
}

// The state with nothing to work on yet. Connecting, leaving and the help menu are not touched, so
// they remain usable.
void PageCommandRules::setStartCommandState()
{
    enableCommand({ m_commands.client_show_TB, m_commands.client_show }, false);
    enableCommand({ m_commands.tool_edit_TB, m_commands.editMenuItem }, false);
    enableCommand({ m_commands.tool_seek_TB, m_commands.seekMenuItem }, false);
    enableCommand({ m_commands.tool_del_TB, m_commands.deleteMenuItem }, false);
    enableCommand({ m_commands.seek_in_session_TB }, false);
    // The commands that act on bids, the notices and the client command among them.
    enableCommand(
        { m_commands.tool_add_TB, m_commands.addMenuItem, m_commands.tool_send_TB, m_commands.tool_send,
            m_commands.packet_TB, m_commands.set_start_price_TB, m_commands.tbNotice },
        false);
    // The client commands are hidden as well as disabled, so showing them later takes both a
    // setVisible() and an enabling call.
    m_commands.client_show_TB->setVisible(false);
    m_commands.client_show->setVisible(false);
    m_commands.btnFirmsCargoTB->setVisible(false);
}
