/*
 * Builds the bids view: a header line with two choice boxes and the deposit button, the filter
 * tree under it and the bid tree below. Both trees start without a model and count as empty until
 * one is set. The two layout methods differ in timing: realignPanels lays out at once,
 * resetTreeSizes only asks for it.
 */
#include "bidloader/UUniView.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Rows nested under others are not counted, since rowCount is asked for the root.
bool hasTopLevelRows(const QTreeView* tree)
{
    const QAbstractItemModel* model = tree->model();
    return model && model->rowCount() > 0;
}

} // namespace

TUniView::TUniView(QWidget* parent)
    : TUniView(0, 0, 0, parent)
{
}

TUniView::TUniView(int bidType, int typeMarket, int clientGrid, QWidget* parent)
    : QWidget(parent)
    , bid_type(bidType)
    , type_market(typeMarket)
    , client_grid(clientGrid)
    , cbxNaprav(new QComboBox(this))
    , cbxView(new QComboBox(this))
    , cxTreeList1(new QTreeView(this))
    , cxDBTreeList1(new QTreeView(this))
    , depositBtn(new QPushButton(QStringLiteral("Расчет задатка на сессию"), this))
{
    cbxNaprav->setObjectName(QStringLiteral("cbxNaprav"));
    cbxNaprav->addItems({ QStringLiteral("покупка"), QStringLiteral("продажа") });
    cbxView->setObjectName(QStringLiteral("cbxView"));
    // The items' order fixes their indexes, 0 to 2, so code that reads currentIndex depends on it.
    cbxView->addItems({ QStringLiteral("Все заявки"), QStringLiteral("Мои заявки"),
        QStringLiteral("Мои заявки, отклоненные отделом") });
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    depositBtn->setObjectName(QStringLiteral("depositBtn"));
    depositBtn->setCheckable(true);
    // Starts disabled, and nothing in this class enables it; the owner does so through the public
    // pointer.
    depositBtn->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(cbxNaprav);
    header->addWidget(cbxView);
    header->addWidget(depositBtn);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(cxTreeList1);
    // Stretch 1 gives the bid tree the spare height when the window grows.
    layout->addWidget(cxDBTreeList1, 1);
}

bool TUniView::filterRowHasNode() const
{
    return hasTopLevelRows(cxTreeList1);
}

bool TUniView::bidTreeHasRows() const
{
    return hasTopLevelRows(cxDBTreeList1);
}

void TUniView::realignPanels()
{
    // Without invalidating first, activate would do nothing on a layout that is already up to
    // date.
    layout()->invalidate();
    layout()->activate();
}

void TUniView::resetTreeSizes()
{
    // Tells the layout that the size hints may have changed; the new layout follows from the event
    // loop, not within this call.
    for (QTreeView* tree : { cxTreeList1, cxDBTreeList1 })
        tree->updateGeometry();
}
