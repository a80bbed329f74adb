// Counting and paging of the bid view, and the columns that follow the view kind and the session.
#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewFilterLine.h"
#include "bidloader/views/ViewPageRequests.h"
#include "bidloader/views/ViewPaging.h"
#include "bidloader/views/ViewParams.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

const QString analogColumn = QStringLiteral("IS_TRADE_ANALOGUES");

bool isNullOrZero(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && number == 0;
}

// Runs the step and then the rest, also when the step fails.
template<typename Step, typename Finally> void withFinally(Step step, Finally finally)
{
    try {
        step();
    } catch (...) {
        finally();
        throw;
    } finally();
}

} // namespace

int TUniView::pageSize() const
{
    return cbxPageSize->currentText().toInt();
}

QString TUniView::BuildParamsHead() const
{
    return viewparams::head(
        id_session_view, cbxNaprav->currentText(), cbxView->currentText(), id_trader_view);
}

void TUniView::buildParams()
{
    // The columns of the view kind about to be sent, so the number of filter fields always agrees
    // with the kind.
    setReasonRejectColumn();
    sParams.clear();
    sParams = BuildParamsHead();
    QStringList cells;
    std::optional<QString> analog;
    for (int c = 0; c < m_bidsModel->columnCount(); ++c) {
        if (cxDBTreeList1->isColumnHidden(c))
            continue;
        if (lsumList.at(c).name.compare(analogColumn, Qt::CaseInsensitive) == 0)
            analog = m_filterLine->filterCellText(c);
        else
            cells.append(m_filterLine->filterCellText(c));
    }
    sParams += viewparams::filters(cells, analog, m_session.sessionNumberText());
}

void TUniView::GetBidCount()
{
    m_filterLine->commitFilterEdit();
    buildParams();
    const viewpages::BidCount found = viewpages::GetBidCount(m_data, sParams, iGetFromArch == 1);
    iCurrentPage = 1;
    // Nothing matches: the counters say so rather than keep the previous total.
    pnlAllLot->setText(QString::number(found.count));
    if (found.count == 0 && !found.message.isEmpty())
        platform::MessageBox::show(this, found.message);
}

void TUniView::CalcPageBounds()
{
    const viewpaging::PageBounds bounds = viewpaging::pageBounds(iCurrentPage, pageSize());
    iFirst = bounds.first;
    iLast = bounds.last;
}

QString TUniView::rangeText() const
{
    return viewpaging::rangeText({ iFirst, iLast });
}

QVariant TUniView::LoadPage()
{
    if (iCurrentPage == 0)
        return {};
    m_filterLine->commitFilterEdit();
    buildParams();
    CalcPageBounds();
    QVariant analog;
    cxDBTreeList1->setUpdatesEnabled(false);
    withFinally(
        [&] {
            const viewpages::Page page
                = viewpages::LoadPage(m_data, sParams, iGetFromArch == 1, { iFirst, iLast });
            analog = page.firstRowValue(u"analog");
            m_bidsModel->setPage(page.fields, page.rows);
        },
        [&] {
            cxDBTreeList1->setUpdatesEnabled(true);
            iFirstExpand = 0;
            for (int r = 0; r < m_bidsModel->rowCount(); ++r)
                cxDBTreeList1->setExpanded(m_bidsModel->index(r, 0), true);
            iFirstExpand = 1;
        });
    return analog;
}

void TUniView::SetScrollRange(int position)
{
    const viewpaging::ScrollRange range
        = viewpaging::scrollRange(pnlAllLot->text().toInt(), pageSize(), position);
    const QSignalBlocker blocker(cxScrollBar1);
    cxScrollBar1->setMinimum(1);
    if (range.maximumChanged) {
        cxScrollBar1->setMaximum(range.maximum);
        cxScrollBar1->setEnabled(true);
    }
    cxScrollBar1->setValue(range.position);
}

void TUniView::scrollChanged(int position)
{
    const PaintLock lock(window());
    if (pnlAllLot->text() == QLatin1String("0")) {
        const QSignalBlocker blocker(cxScrollBar1);
        cxScrollBar1->setValue(1);
        return;
    }
    SetScrollRange(position);
    position = cxScrollBar1->value();
    lblCurList->setText(QString::number(position));
    iCurrentPage = position;
    LoadPage();
    pnlViewAct->setText(rangeText());
}

void TUniView::GetFirstPage(int id_session, int id_trader)
{
    id_session_view = id_session;
    id_trader_view = id_trader;
    btnInfo->setChecked(false);
    {
        // The reset of the bar loads nothing: page 1 is loaded below with the new choice.
        const QSignalBlocker blocker(cxScrollBar1);
        cxScrollBar1->setValue(1);
        lblCurList->setText(QStringLiteral("1"));
    }
    iShowVgPanel = 0;
    iBtnInfoPressed = 0;
    if (cbxView->currentText().isEmpty() || cbxNaprav->currentText().isEmpty())
        return;
    if (viewparams::sendsTrader(cbxView->currentText()))
        iShowVgPanel = 1;
    GetBidCount();
    const QVariant analog = LoadPage();
    CalcPageBounds();
    SetScrollRange(1);
    pnlViewAct->setText(rangeText());
    pnlViewAct->setVisible(true);

    setReasonRejectColumn();
    SetAnalogColumn(SessionState::isType4(GetSessionType()) ? analog : QVariant());
    m_filterLine->AlignFilterRow();
    cxDBTreeList1->viewport()->update();
}

void TUniView::setColumnShown(const QString& name, bool shown)
{
    const int column = viewColumnIndex(lsumList, name);
    if (column < 0)
        return;
    cxDBTreeList1->setColumnHidden(column, !shown);
    m_filterLine->setColumnShown(column, shown);
}

bool TUniView::isColumnShown(const QString& name) const
{
    const int column = viewColumnIndex(lsumList, name);
    return column >= 0 && !cxDBTreeList1->isColumnHidden(column);
}

void TUniView::setReasonRejectColumn()
{
    const int column = viewColumnIndex(lsumList, QStringLiteral("REASON_REJECTION"));
    if (column < 0)
        return;
    const bool shown = lsumList.at(column).visible
        && cbxView->currentText() == QStringLiteral("Мои заявки, отклоненные отделом");
    setColumnShown(lsumList.at(column).name, shown);
}

void TUniView::SetAnalogColumn(const QVariant& value)
{
    const QVariant type = GetSessionType();
    const bool type4 = SessionState::isType4(type);
    const bool shown = !isNullOrZero(value) && type4 && cbxNaprav->currentText() != QStringLiteral("продажа");
    setColumnShown(analogColumn, shown);
    if (!shown)
        m_filterLine->AlignFilterRow();
}

QVariant TUniView::GetSessionType() const
{
    return m_session.vTypeSession;
}
