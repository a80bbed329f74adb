// Counting and paging of the bid view.
#include "bidloader/views/UUniView.h"

#include "bidloader/look/DropDownCombo.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoToggle.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewColumns.h"
#include "bidloader/views/ViewFilterLine.h"
#include "bidloader/views/ViewPageBar.h"
#include "bidloader/views/ViewPageRequests.h"
#include "bidloader/views/ViewParams.h"
#include "platform/gui/MessageBox.h"

#include <QTreeView>

namespace {

// Runs the step and then the rest, also when the step fails.
template<typename Step, typename Finally> void withFinally(Step step, Finally finally)
{
    // The final step runs once on either path, and the rethrow lets the caller still see the
    // failure after the cleanup.
    try {
        step();
    } catch (...) {
        finally();
        throw;
    } finally();
}

} // namespace

QString TUniView::BuildParamsHead() const
{
    return viewparams::head(
        id_session_view, cbxNaprav->currentText(), cbxView->currentText(), id_trader_view);
}

void TUniView::buildParams()
{
    // The columns of the view kind about to be sent, so the number of filter fields always agrees
    // with the kind.
    m_columns->setReasonRejectColumn(cbxView->currentText());
    // filterParams leaves out hidden columns, which is why the column switch above has to come
    // first.
    sParams = BuildParamsHead() + m_columns->filterParams(m_session.sessionNumberText());
}

// Sets the bar back to page 1 through showCount, so it has to run before LoadPage when the filter
// or the choice has changed.
void TUniView::GetBidCount()
{
    m_filterLine->commitFilterEdit();
    buildParams();
    const viewpages::BidCount found = viewpages::GetBidCount(m_data, sParams, iGetFromArch == 1);
    m_pageBar->showCount(found.count);
    // A message that comes with a count above zero is not shown.
    if (found.count == 0 && !found.message.isEmpty())
        platform::MessageBox::show(this, found.message);
}

// Returns the "analog" value of the first row, which GetFirstPage needs for the analog column, or
// an invalid value when the bar has no page.
QVariant TUniView::LoadPage()
{
    if (!m_pageBar->hasPage())
        return {};
    m_filterLine->commitFilterEdit();
    buildParams();
    const viewpaging::PageBounds bounds = m_pageBar->CalcPageBounds();
    QVariant analog;
    cxDBTreeList1->setUpdatesEnabled(false);
    withFinally(
        [&] {
            const viewpages::Page page = viewpages::LoadPage(m_data, sParams, iGetFromArch == 1, bounds);
            analog = page.firstRowValue(u"analog");
            m_bidsModel->setPage(page.fields, page.rows);
        },
        [&] {
            cxDBTreeList1->setUpdatesEnabled(true);
            // Freshly loaded values have not been exchanged yet, so the flag stays 0 while this
            // loop expands the lots and goes back to 1 for later expansions.
            iFirstExpand = 0;
            for (int r = 0; r < m_bidsModel->rowCount(); ++r)
                cxDBTreeList1->setExpanded(m_bidsModel->index(r, 0), true);
            iFirstExpand = 1;
        });
    return analog;
}

void TUniView::GetFirstPage(int id_session, int id_trader)
{
    // Both ids are stored before any request because BuildParamsHead reads them from the members.
    id_session_view = id_session;
    id_trader_view = id_trader;
    m_lotInfo->release();
    // The reset of the bar loads nothing: page 1 is loaded below with the new choice.
    m_pageBar->rewind();
    if (cbxView->currentText().isEmpty() || cbxNaprav->currentText().isEmpty())
        return;
    if (viewparams::sendsTrader(cbxView->currentText()))
        m_lotInfo->offerParticipant();
    // The order matters: the count sets the page and the total, LoadPage works out its bounds from
    // that page, and showFirstPage sizes the scroll bar from that total.
    GetBidCount();
    const QVariant analog = LoadPage();
    m_pageBar->showFirstPage();

    m_columns->setReasonRejectColumn(cbxView->currentText());
    const QVariant type = GetSessionType();
    m_columns->SetAnalogColumn(
        SessionState::isType4(type) ? analog : QVariant(), type, cbxNaprav->currentText());
    // SetAnalogColumn realigns the filter line only when it hides the column, so this call covers
    // the case where it is shown.
    m_filterLine->AlignFilterRow();
    cxDBTreeList1->viewport()->update();
}

QVariant TUniView::GetSessionType() const
{
    return m_session.vTypeSession;
}
