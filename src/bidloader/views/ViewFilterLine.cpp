/*
 * Keeps a one-row tree of filter cells lined up with the columns of the bid tree. BuildFilterRow
 * creates the row for a set of columns, and AlignFilterRow then copies hidden state and widths
 * from the bid tree whenever they may have changed. The texts live in the filter model, so an open
 * edit has to be committed before filterCellText is read for a request.
 */
#include "bidloader/views/ViewFilterLine.h"

#include "bidloader/views/FilterCellDelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

ViewFilterLine::ViewFilterLine(QTreeView* bidTree, QWidget* parent)
    : QWidget(parent)
    , m_bidTree(bidTree)
{
    auto* line = new QHBoxLayout(this);
    // Without margins or spacing the cells start at the same left edge as the line itself.
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    cxTreeList1 = new QTreeView(this);
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxTreeList1->setHeaderHidden(true);
    cxTreeList1->setRootIsDecorated(false);
    cxTreeList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxTreeList1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxTreeList1->setFixedHeight(fontMetrics().height() + 14);
    cxTreeList1->header()->setSectionsMovable(false);
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("btnFilter"));
    clear->setText(QStringLiteral("✕"));
    clear->setToolTip(QStringLiteral("Очистить фильтр"));
    btnFilter = clear;
    line->addWidget(cxTreeList1, 1);
    line->addWidget(btnFilter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(btnFilter, &QAbstractButton::clicked, this, [this] { clearFilter(); });
    // Dragging a column border in the bid tree moves the filter cells along with it.
    connect(m_bidTree->header(), &QHeaderView::sectionResized, this, [this] { AlignFilterRow(); });
}

void ViewFilterLine::BuildFilterRow(const QList<ViewColumnInfo>& columns)
{
    // The new model starts with empty cells, so building the row again drops the filter typed so
    // far.
    m_filterModel = new QStandardItemModel(1, int(columns.size()), this);
    cxTreeList1->setModel(m_filterModel);
    cxTreeList1->setItemDelegate(new FilterCellDelegate(columns, cxTreeList1));
    for (const ViewColumnInfo& column : columns) {
        cxTreeList1->setColumnHidden(column.ColumnNum, m_bidTree->isColumnHidden(column.ColumnNum));
        // Editors stay open so that the cells look and act like input fields. Hidden columns get
        // one too, ready for when they are shown.
        cxTreeList1->openPersistentEditor(m_filterModel->index(0, column.ColumnNum));
    }
    AlignFilterRow();
}

void ViewFilterLine::AlignFilterRow()
{
    const int columns = m_bidTree->model() ? m_bidTree->model()->columnCount() : 0;
    // Until the row is built, or while the tree has another number of columns, the columns cannot
    // be paired and nothing is changed.
    if (!m_filterModel || m_filterModel->columnCount() != columns)
        return;
    // The last visible column has to be known before the widths are set, as it alone gives up room
    // for the button.
    int lastVisible = -1;
    for (int c = 0; c < columns; ++c) {
        cxTreeList1->setColumnHidden(c, m_bidTree->isColumnHidden(c));
        if (!m_bidTree->isColumnHidden(c))
            lastVisible = c;
    }
    for (int c = 0; c < columns; ++c) {
        if (m_bidTree->isColumnHidden(c))
            continue;
        int width = m_bidTree->columnWidth(c);
        // With a button 24 wide, a last column of 120 gets a cell of 96, and one of 20 gets 0
        // rather than a negative width.
        if (c == lastVisible)
            width = std::max(0, width - btnFilter->width());
        cxTreeList1->setColumnWidth(c, width);
    }
    cxTreeList1->viewport()->update();
}

void ViewFilterLine::commitFilterEdit()
{
    // Qt's item delegates write an editor's text to the model when the editor loses the focus.
    if (QWidget* editor = cxTreeList1->focusWidget())
        editor->clearFocus();
}

QString ViewFilterLine::filterCellText(int column) const
{
    return m_filterModel ? m_filterModel->index(0, column).data(Qt::EditRole).toString() : QString();
}

void ViewFilterLine::clearFilter()
{
    // Committing first keeps a text still being typed from reaching the model after the cells were
    // emptied.
    commitFilterEdit();
    if (!m_filterModel)
        return;
    // Hidden cells are emptied too, so no old text reappears when their column is shown again.
    for (int c = 0; c < m_filterModel->columnCount(); ++c)
        m_filterModel->setData(m_filterModel->index(0, c), QVariant());
}

bool ViewFilterLine::filterRowHasNode() const
{
    return cxTreeList1->model() && cxTreeList1->model()->rowCount() > 0;
}

void ViewFilterLine::setColumnShown(int column, bool shown)
{
    // Only the visibility changes here; the widths wait for the next AlignFilterRow.
    cxTreeList1->setColumnHidden(column, !shown);
}

void ViewFilterLine::showInSecondCell(const QString& text)
{
    QAbstractItemModel* filter = cxTreeList1->model();
    if (!filter || filter->rowCount() == 0)
        return;
    int visible = 0;
    for (int c = 0; c < filter->columnCount(); ++c) {
        if (cxTreeList1->isColumnHidden(c))
            continue;
        // Hidden columns are not counted: with column 1 hidden, the text goes to column 2. With
        // fewer than two visible columns nothing is written.
        if (visible++ == 1) {
            filter->setData(filter->index(0, c), text);
            return;
        }
    }
}

void ViewFilterLine::resetSize()
{
    cxTreeList1->updateGeometry();
}
