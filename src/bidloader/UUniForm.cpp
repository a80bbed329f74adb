/*
 * Builds a form holding one tree and an idle timer, and answers questions about the tree's rows,
 * focus and columns. The tree starts without a model, so the queries treat a missing model as an
 * empty tree, and column visibility can be set only once a model is there.
 */
#include "bidloader/UUniForm.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

int iNodeCounter = 1;

TUniForm::TUniForm(QWidget* parent)
    : TUniForm(0, 0, 0, parent)
{
}

TUniForm::TUniForm(int bidType, int typeMarket, int editingRows, QWidget* parent)
    : QWidget(parent)
    , cxTreeList1(new QTreeView(this))
    , Timer1(new QTimer(this))
    , bid_type(bidType)
    , type_market(typeMarket)
    , editing(editingRows)
{
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only configured here: each start gives one timeout after 250 ms, and starting again while it
    // runs begins the wait anew.
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxTreeList1);
}

bool TUniForm::hasRows() const
{
    const QAbstractItemModel* model = cxTreeList1->model();
    // Counts top-level rows only, as no parent index is given.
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
    // A column outside the model gives an invalid sibling, and so an invalid value rather than an
    // error.
    return current.siblingAtColumn(column).data();
}

bool TUniForm::hasVisibleColumn() const
{
    const QAbstractItemModel* model = cxTreeList1->model();
    if (!model)
        return false;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!cxTreeList1->isColumnHidden(column))
            return true;
    }
    return false;
}

void TUniForm::setColumnShown(const QString& name, bool shown)
{
    const QAbstractItemModel* model = cxTreeList1->model();
    if (!model)
        return;
    // The template name of a column travels as the user data of its header.
    for (int column = 0; column < model->columnCount(); ++column) {
        // No break after a match: every column carrying the name is switched.
        if (model->headerData(column, Qt::Horizontal, Qt::UserRole)
                .toString()
                .compare(name, Qt::CaseInsensitive)
            == 0)
            cxTreeList1->setColumnHidden(column, !shown);
    }
}

// Does nothing for a plain form; a derived form overrides it.
void TUniForm::SetFirmsBuyerColumn() { }
