#include "bidloader/UUniForm.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

int iNodeCounter = 1;

TUniForm::TUniForm(QWidget* parent)
    : QWidget(parent)
    , cxTreeList1(new QTreeView(this))
    , Timer1(new QTimer(this))
{
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxTreeList1);
}

bool TUniForm::hasRows() const
{
    const QAbstractItemModel* model = cxTreeList1->model();
    return model && model->rowCount() > 0;
}

bool TUniForm::hasFocusedRow() const
{
    return cxTreeList1->currentIndex().isValid();
}

QVariant TUniForm::focusedCell(int column) const
{
    const QModelIndex current = cxTreeList1->currentIndex();
    if (!current.isValid())
        return {};
    return current.siblingAtColumn(column).data();
}
