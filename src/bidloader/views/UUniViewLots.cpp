// The focused lot of the bid view: its identifiers, the focus around a deletion, collapsing and
// expanding.
#include "bidloader/views/UUniView.h"

#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/ViewBidsModel.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QTreeView>

QModelIndex TUniView::focusedIndex() const
{
    const QModelIndex current = cxDBTreeList1->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

bool TUniView::isCollapsedParent(const QModelIndex& index) const
{
    return index.isValid() && m_bidsModel->hasSubLots(index) && !cxDBTreeList1->isExpanded(index);
}

QVariant TUniView::focusedValue(const QString& field) const
{
    return m_bidsModel->value(focusedIndex(), field);
}

void TUniView::GetLotIdGoods(QString& sIdGood, QString& sAddGood) const
{
    const QModelIndex focused = focusedIndex();
    if (!focused.isValid())
        return;
    if (m_bidsModel->hasSubLots(focused)) {
        sIdGood = platform::FormatSettings::global().valueToText(
            m_bidsModel->value(focused, QStringLiteral("id_good")));
        sAddGood = sIdGood;
    } else if (!focused.parent().isValid()) {
        sIdGood = platform::FormatSettings::global().valueToText(
            m_bidsModel->value(focused, QStringLiteral("id_good")));
        sAddGood.clear();
    } else {
        sIdGood = platform::FormatSettings::global().valueToText(
            m_bidsModel->value(focused.parent(), QStringLiteral("id_good")));
        sAddGood = sIdGood;
    }
}

void TUniView::GetFocusBeforeDel(int& iIdGood) const
{
    iIdGood = -1;
    QModelIndex lot = focusedIndex();
    if (!lot.isValid())
        return;
    if (lot.parent().isValid())
        lot = lot.parent();
    QModelIndex neighbour = lot.siblingAtRow(lot.row() + 1);
    if (!neighbour.isValid())
        neighbour = lot.siblingAtRow(lot.row() - 1);
    if (neighbour.isValid())
        iIdGood = m_bidsModel->value(neighbour, QStringLiteral("id_good")).toInt();
}

void TUniView::SetFocusAfterDel(int iIdGood)
{
    const QModelIndex found = m_bidsModel->indexOfGood(iIdGood);
    if (found.isValid())
        cxDBTreeList1->setCurrentIndex(found);
}

void TUniView::CloseVg()
{
    Panel4->hide();
}

void TUniView::rowCollapsed(const QModelIndex& index)
{
    m_bidsModel->rowCollapsed(index);
}

void TUniView::rowExpanded(const QModelIndex& index)
{
    m_bidsModel->rowExpanded(index, iFirstExpand != 0);
}
