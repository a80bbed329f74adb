// Counting and paging of the bid view.
#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewPaging.h"
#include "bidloader/views/ViewParams.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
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
    for (int c = 0; c < bids_model->columnCount(); ++c) {
        if (cxDBTreeList1->isColumnHidden(c))
            continue;
        if (lsumList.at(c).name.compare(analogColumn, Qt::CaseInsensitive) == 0)
            analog = filterCellText(c);
        else
            cells.append(filterCellText(c));
    }
    sParams += viewparams::filters(cells, analog, session_state.sessionNumberText());
}

void TUniView::GetBidCount()
{
    commitFilterEdit();
    buildParams();
    int iCount = 0;
    QString vsRetStr;
    data_module.loader().GetViewBidCountN(
        sParams, iGetFromArch == 1 ? QStringLiteral("YES") : QString(), iCount, vsRetStr);
    if (iCount == 0) {
        // Nothing matches: the counters say so rather than keep the previous total.
        pnlAllLot->setText(QStringLiteral("0"));
        iCurrentPage = 1;
        if (!vsRetStr.isEmpty())
            platform::MessageBox::show(this, vsRetStr);
        return;
    }
    iCurrentPage = 1;
    pnlAllLot->setText(QString::number(iCount));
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

void TUniView::LoadPage()
{
    if (iCurrentPage == 0)
        return;
    commitFilterEdit();
    buildParams();
    CalcPageBounds();
    cdsView->close();
    datamod::recreateParams(*cdsView, datamod::providerSpec(datamod::Provider::viewN));
    cdsView->setRemoteServer(&data_module.SoapConnection1);
    cxDBTreeList1->setUpdatesEnabled(false);
    withFinally(
        [&] {
            dataset::Params& params = cdsView->params();
            params.setValue(u"VSPARAMS", sParams);
            params.setValue(u"vsFromOff", iGetFromArch == 1 ? QStringLiteral("YES") : QString());
            params.setValue(u"VNFIRST", iFirst);
            params.setValue(u"VNLAST", iLast);
            params.setValue(u"VsRetStr", QString());
            cdsView->open();
            QList<dataset::Record> rows;
            rows.reserve(cdsView->recordCount());
            for (int r = 0; r < cdsView->recordCount(); ++r) {
                dataset::Record record(cdsView->fieldCount());
                for (int f = 0; f < cdsView->fieldCount(); ++f)
                    record[f] = cdsView->valueAt(r, f);
                rows.append(std::move(record));
            }
            cdsView->first();
            bids_model->setPage(cdsView->fields(), rows);
        },
        [&] {
            cxDBTreeList1->setUpdatesEnabled(true);
            iFirstExpand = 0;
            for (int r = 0; r < bids_model->rowCount(); ++r)
                cxDBTreeList1->setExpanded(bids_model->index(r, 0), true);
            iFirstExpand = 1;
        });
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
    LoadPage();
    CalcPageBounds();
    SetScrollRange(1);
    pnlViewAct->setText(rangeText());
    pnlViewAct->setVisible(true);

    setReasonRejectColumn();
    SetAnalogColumn(GetAnalogValue());
    AlignFilterRow();
    cxTreeList1->viewport()->update();
    cxDBTreeList1->viewport()->update();
}

void TUniView::setColumnShown(const QString& name, bool shown)
{
    const int column = viewColumnIndex(lsumList, name);
    if (column < 0)
        return;
    cxDBTreeList1->setColumnHidden(column, !shown);
    cxTreeList1->setColumnHidden(column, !shown);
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
        AlignFilterRow();
}

QVariant TUniView::GetAnalogValue() const
{
    if (!SessionState::isType4(GetSessionType()))
        return {};
    if (!cdsView->isActive() || cdsView->isEmpty() || cdsView->fieldIndex(u"analog") < 0)
        return {};
    return cdsView->value(u"analog");
}

QVariant TUniView::GetSessionType() const
{
    return session_state.vTypeSession;
}
