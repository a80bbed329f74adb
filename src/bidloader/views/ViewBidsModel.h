#pragma once

#include "bidloader/views/ViewTemplate.h"
#include "dataset/FieldDef.h"

#include <QAbstractItemModel>
#include <QList>
#include <QVariant>

#include <vector>

// The rows of one page of a bid view as a two-level tree: lots (parent "add_good" -1, Null, or a lot
// that is not on the page) and their sub-lots. One column per template column; a column whose field
// the page lacks stays empty. Rows are read-only; the only change is the exchange of corresponding
// columns when a lot collapses or expands.
class ViewBidsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // True for the "START_PRICE" cell of a collapsed lot with sub-lots: it is drawn as a framed "-".
    static constexpr int CollapsedPriceRole = Qt::UserRole + 1;

    explicit ViewBidsModel(QObject* parent = nullptr);

    void setColumns(const QList<ViewColumnInfo>& columns);
    const QList<ViewColumnInfo>& columns() const { return m_columns; }
    // Replaces the rows; every lot starts collapsed.
    void setPage(const QList<dataset::FieldDef>& fields, const QList<dataset::Record>& rows);
    void clear();

    // The row's own value of that field (without regard to case); Null for a field the page lacks.
    QVariant value(const QModelIndex& index, const QString& field) const;
    // The row of that "id_good", or an invalid index.
    QModelIndex indexOfGood(const QVariant& idGood) const;
    bool isCollapsed(const QModelIndex& index) const;
    bool hasSubLots(const QModelIndex& index) const;
    // Position of the row's record in the page, or -1.
    int recordOf(const QModelIndex& index) const { return index.isValid() ? int(index.internalId()) : -1; }

    // A lot collapsed: the values of corresponding columns are exchanged.
    void rowCollapsed(const QModelIndex& index);
    // A lot expanded: the values are exchanged back when exchange is true (not while the view
    // expands every lot after loading a page).
    void rowExpanded(const QModelIndex& index, bool exchange);

    // The text of a cell as the view shows it.
    QString displayText(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        dataset::Record values;
        int parent = -1;
        int row = 0; // position under its parent
        std::vector<int> children;
        bool collapsed = true;
    };

    int nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(int node, int column) const;
    int fieldOf(const QString& name) const;
    QVariant nodeValue(int node, int field) const;
    // The value shown in an amount column: a collapsed lot adds the values of every leaf below it.
    QVariant shownAmount(int node, int field) const;
    void exchangeCorresponding(int node);

    QList<ViewColumnInfo> m_columns;
    QList<dataset::FieldDef> m_fields;
    std::vector<int> m_columnField; // field index of each column, -1 when the page lacks it
    std::vector<Node> m_nodes;
    std::vector<int> m_lots; // top-level nodes in page order
};
