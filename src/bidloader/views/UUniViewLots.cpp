// The focused lot of the bid view: its identifiers, its details, its deletion and the focus around
// it.
#include "bidloader/views/UUniView.h"

#include "bidloader/session/SessionState.h"
#include "bidloader/views/LotDeletion.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/LotInfoToggle.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewColumns.h"
#include "platform/FormatSettings.h"

#include <QTreeView>

// The tree's current index may lie in any column. Parents, children and the expanded state belong
// to column 0, so the other methods get the index of that column.
QModelIndex TUniView::focusedIndex() const
{
    const QModelIndex current = cxDBTreeList1->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

bool TUniView::isCollapsedParent(const QModelIndex& index) const
{
    // A lone lot and a sub-lot give false, as does an invalid index.
    return index.isValid() && m_bidsModel->hasSubLots(index) && !cxDBTreeList1->isExpanded(index);
}

QVariant TUniView::focusedValue(const QString& field) const
{
    return m_bidsModel->value(focusedIndex(), field);
}

void TUniView::GetLotIdGoods(QString& sIdGood, QString& sAddGood) const
{
    const QModelIndex focused = focusedIndex();
    // Both texts keep what the caller put there, so the caller has to give them a defined value
    // beforehand.
    if (!focused.isValid())
        return;
    // For example, lot 15 with sub-lots gives "15" and "15", lone lot 15 gives "15" and an empty
    // text, and sub-lot 16 under lot 15 gives "15" and "15".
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

// Has to be called while the lot is still in the tree, since the neighbour is found from its row.
// The result is meant for SetFocusAfterDel.
void TUniView::GetFocusBeforeDel(int& iIdGood) const
{
    iIdGood = -1;
    QModelIndex lot = focusedIndex();
    if (!lot.isValid())
        return;
    // Deleting from a sub-lot removes its whole lot, so the neighbour is sought among the lots.
    if (lot.parent().isValid())
        lot = lot.parent();
    // With three lots and row 2 focused, row 3 does not exist and row 1 is taken. With a single
    // lot, rows 1 and -1 are both invalid and the result stays -1.
    QModelIndex neighbour = lot.siblingAtRow(lot.row() + 1);
    if (!neighbour.isValid())
        neighbour = lot.siblingAtRow(lot.row() - 1);
    if (neighbour.isValid())
        iIdGood = m_bidsModel->value(neighbour, QStringLiteral("id_good")).toInt();
}

void TUniView::SetFocusAfterDel(int iIdGood)
{
    const QModelIndex found = m_bidsModel->indexOfGood(iIdGood);
    // A lot that is not found leaves the focus as it is. Setting the index raises currentChanged,
    // so the lot information follows.
    if (found.isValid())
        cxDBTreeList1->setCurrentIndex(found);
}

void TUniView::CloseVg()
{
    Panel4->hide();
}

int TUniView::focusedGood() const
{
    const QModelIndex focused = focusedIndex();
    if (!focused.isValid())
        return -1;
    // Without this check a value that is not a number would come back as 0 and look like an
    // identifier.
    bool isNumber = false;
    const int idGood = m_bidsModel->value(focused, QStringLiteral("id_good")).toInt(&isNumber);
    return isNumber ? idGood : -1;
}

bool TUniView::DelDBLot(int id_trader)
{
    const QModelIndex focused = focusedIndex();
    if (!focused.isValid())
        return false;
    // A focused sub-lot deletes its lot; a lot with sub-lots goes with them.
    const QModelIndex lotRow = focused.parent().isValid() ? focused.parent() : focused;
    // True for a sub-lot too, because its lot has at least that one.
    const bool withSubLots = focused.parent().isValid() || m_bidsModel->hasSubLots(focused);
    const LotDeletion deletion { m_data, m_session, this };
    // The trader is read from the focused row and the identifier from the lot: with sub-lot 16
    // under lot 15 focused, the deletion is asked for 15.
    return deletion.deleteLot(m_bidsModel->value(focused, QStringLiteral("id_trader")), id_trader,
        m_bidsModel->value(lotRow, QStringLiteral("id_good")).toInt(), withSubLots);
}

LotInfoSubject TUniView::lotInfoSubject() const
{
    // Gathers the values afresh at each call; nothing is kept between calls.
    const QModelIndex focused = focusedIndex();
    LotInfoSubject lot;
    lot.focused = focused.isValid();
    lot.collapsedParent = isCollapsedParent(focused);
    lot.idGood = m_bidsModel->value(focused, QStringLiteral("id_good"));
    lot.precision = m_bidsModel->value(focused, QStringLiteral("PRECISION"));
    // With the analog column hidden the value stays at its default 0, whatever the row holds.
    if (m_columns->isColumnShown(QStringLiteral("IS_TRADE_ANALOGUES")))
        lot.analog = m_bidsModel->value(focused, QStringLiteral("ANALOG")).toInt();
    // The session of the loaded page, which in the archive view differs from the current session
    // in m_session.
    lot.session = id_session_view;
    lot.fromArchive = iGetFromArch == 1;
    lot.sessionType4 = SessionState::isType4(GetSessionType());
    return lot;
}
