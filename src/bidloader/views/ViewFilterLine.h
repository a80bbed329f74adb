#pragma once

#include "bidloader/views/ViewTemplate.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QStandardItemModel;
class QTreeView;

// The filter line above a view's bid tree: one editable row whose cells stand under the tree's
// columns (shown, hidden and as wide as they), and the button that empties it. The page requests
// carry its cells.
class ViewFilterLine : public QWidget {
    Q_OBJECT
public:
    // The line follows the columns of bidTree.
    ViewFilterLine(QTreeView* bidTree, QWidget* parent);

    // One cell per template column, hidden where the bid tree hides its column.
    void BuildFilterRow(const QList<ViewColumnInfo>& columns);
    // The cells under the bid tree's columns again.
    void AlignFilterRow();
    // A cell being edited hands its text over.
    void commitFilterEdit();
    QString filterCellText(int column) const;
    // The line has its row.
    bool filterRowHasNode() const;
    void setColumnShown(int column, bool shown);
    // The search window's jump: the text in the second visible cell.
    void showInSecondCell(const QString& text);
    // The line's size is computed afresh.
    void resetSize();

private:
    void clearFilter();

    QTreeView* m_bidTree = nullptr;
    QTreeView* cxTreeList1 = nullptr;
    QAbstractButton* btnFilter = nullptr;
    QStandardItemModel* m_filterModel = nullptr;
};
