#include "bidloader/UUniView.h"

#include <QAbstractItemModel>
#include <QLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

bool hasTopLevelRows(const QTreeView* tree)
{
    const QAbstractItemModel* model = tree->model();
    return model && model->rowCount() > 0;
}

} // namespace

TUniView::TUniView(QWidget* parent)
    : QWidget(parent)
    , cxTreeList1(new QTreeView(this))
    , cxDBTreeList1(new QTreeView(this))
    , depositBtn(new QPushButton(QStringLiteral("Расчет задатка на сессию"), this))
{
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    depositBtn->setObjectName(QStringLiteral("depositBtn"));
    depositBtn->setCheckable(true);
    depositBtn->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(depositBtn, 0, Qt::AlignLeft);
    layout->addWidget(cxTreeList1);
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
    layout()->invalidate();
    layout()->activate();
}

void TUniView::resetTreeSizes()
{
    for (QTreeView* tree : { cxTreeList1, cxDBTreeList1 })
        tree->updateGeometry();
}
