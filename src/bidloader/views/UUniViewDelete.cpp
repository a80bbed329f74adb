// The focused lot of the bid view deleted from the trading system.
#include "bidloader/views/UUniView.h"

#include "bidloader/views/LotDeletion.h"
#include "bidloader/views/ViewBidsModel.h"

int TUniView::focusedGood() const
{
    const QModelIndex focused = focusedIndex();
    if (!focused.isValid())
        return -1;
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
    const bool withSubLots = focused.parent().isValid() || m_bidsModel->hasSubLots(focused);
    const LotDeletion deletion { m_data, m_session, this };
    return deletion.deleteLot(m_bidsModel->value(focused, QStringLiteral("id_trader")), id_trader,
        m_bidsModel->value(lotRow, QStringLiteral("id_good")).toInt(), withSubLots);
}
