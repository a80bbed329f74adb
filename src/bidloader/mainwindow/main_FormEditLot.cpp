// The edit command: a lot stored at the exchange, focused in a view, taken into the bid-entry form.
#include "bidloader/entryform/StoredLotLoader.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/mainwindow/ChoiceFollowing.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "platform/Error.h"

#include <QTabWidget>

void Tmain_Form::tool_edit_TBClick()
{
    const OverrideCursor wait(Qt::WaitCursor);
    // Kept in a variable because switching to the edit page below changes m_activePage before the
    // lot is loaded.
    const bool fromArchive = m_activePage == PageArchive;
    TUniView* view = fromArchive ? static_cast<TUniView*>(m_views->archive()) : m_views->currentBids();
    if (m_activePage == PageEdit || !view || view->focusedGood() == -1)
        return;
    // The identifiers are read from the view before the page changes. Only an archive lot fills
    // sFromOff.
    QString sIdGood;
    QString sAddGood;
    QString sFromOff;
    if (fromArchive)
        m_views->archive()->GetLotIdGoods(sIdGood, sAddGood, sFromOff);
    else
        m_views->currentBids()->GetLotIdGoods(sIdGood, sAddGood);
    // The goods group of the lot is shown in both goods-group lists, with its bid-entry form.
    const QString code = view->focusedGoodsGroup();
    // A code such as "12" passes; an empty one throws before the goods-group choice or the page
    // has changed.
    bool isNumber = false;
    const int group = code.toInt(&isNumber);
    if (!isNumber)
        throw platform::Error(
            QStringLiteral("The viewed lot's goods group \"%1\" is not a number").arg(code));
    // The group is chosen and its form shown before the page switch, so the page-change rules and
    // getUniFormObj meet the form of this lot's group.
    m_goodsGroups->chooseCode(code);
    m_following->showFormOfChosenGroup(group);
    cxPageControl1->setCurrentIndex(PageEdit);
    TUniForm* form = first_TS->getUniFormObj();
    if (!form)
        return;
    // An archive lot is loaded with "0" as its third argument, a current one with the own-bids
    // flag as text, "1" when the view showed the user's own bids.
    if (fromArchive)
        form->storedLots().GetDBEditLot(sIdGood, sAddGood, QStringLiteral("0"), sFromOff);
    else
        form->storedLots().GetDBEditLot(
            sIdGood, sAddGood, QString::number(m_session.iMyBidIsSelected), QString());
    form->update();
}
