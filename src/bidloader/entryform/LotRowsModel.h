#pragma once

#include "bidloader/entryform/UniCell.h"
#include "bidloader/entryform/UniColumn.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class LotEditPermission;

// The rows of the bid-entry form: lots (top rows) and their positions (one level below), one cell
// per template column. Cells keep never-set, Null and values apart (UniCell); the display role gives
// a cell's text, the edit role its value (an invalid QVariant when there is none), and check-box
// columns answer the check-state role. Header data: the caption for display, the column's template
// name under Qt::UserRole.
//
// The cell editors write through setData and report what they do through the roles below; the
// model tells the form's rules with a signal each. Writes through setCell (the program's own) are
// not edits and raise none of them. Edits and check toggles are first put to the edit permission;
// a refused one writes nothing.
//
// A collapsed lot shows its totals over its own values (CollapsedLotCells): the display and check
// state roles show them, while the cells themselves (edit and cell roles, cell()) keep the lot's
// values. The layer belongs to the lot and goes with it.
class LotRowsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        // The cell itself (a UniCell), so that never-set and Null stay apart when read.
        CellRole = Qt::UserRole + 1,
        // Writes a choice from a dictionary list: a QVariantList of (name, code), each invalid for
        // Null; the code goes into the column after the name, first. Raises choicePosted.
        ChoiceRole,
        // The dictionary list of the cell closed showing that text; nothing is written.
        ListClosedRole,
        // The text in a dictionary cell's editor changed to that value; nothing is written.
        TypedTextRole,
        // The editor closed on the cell without a new value; nothing is written. Raises editPosted.
        EditEndedRole,
    };

    explicit LotRowsModel(QList<UniColumnSpec> columns, QObject* parent = nullptr);
    ~LotRowsModel() override;

    // The rules every edit and check toggle of the user is put to; none: everything is allowed.
    void setEditPermission(const LotEditPermission* permission) { m_permission = permission; }

    const QList<UniColumnSpec>& columns() const { return m_columns; }
    // The column of that template name, without regard to case; -1 when the template has none.
    int columnIndex(QStringView name) const;
    // The description of column `column`; nullptr when out of range.
    const UniColumnSpec* column(int column) const;

    // A new lot at the end, or a new position at the end of lot `lot`. Returns its first cell.
    QModelIndex addLot();
    QModelIndex addPosition(const QModelIndex& lot);
    // Appends `count` lots at once, with their cells given by fill(row, column).
    void appendLots(int count, const std::function<UniCell(int row, int column)>& fill);
    int lotCount() const { return int(m_root->children.size()); }
    bool hasPositions(const QModelIndex& index) const
    {
        return isLot(index) && rowCount(index.siblingAtColumn(0)) > 0;
    }

    // The lot of `lot` collapsed: with positions its top row shows the totals and the goods-group
    // name over its values until expanded; without positions nothing changes.
    void collapseLot(const QModelIndex& lot, const QString& goodsGroupName);
    void expandLot(const QModelIndex& lot);
    // The lot of `index` shows its collapsed totals.
    bool isCollapsed(const QModelIndex& index) const;
    // What the cell shows: the collapsed lot's cell where it covers one, else the cell itself.
    UniCell shownCell(const QModelIndex& index) const;

    UniCell cell(const QModelIndex& index) const;
    UniCell cell(const QModelIndex& row, int column) const { return cell(row.siblingAtColumn(column)); }
    // Every cell of the row, in column order, as the table holds them: to read at once, without a
    // copy; empty for an index outside the table. Adding or removing rows may leave it dangling.
    std::span<const UniCell> rowCells(const QModelIndex& row) const;
    // The row (its first cell) of a cell of this table; invalid for a cell of another model.
    QModelIndex rowOf(const QModelIndex& cell) const
    {
        return cell.isValid() && cell.model() == this ? cell.siblingAtColumn(0) : QModelIndex();
    }
    // Writes one cell; nothing happens for an index outside the table. Returns whether it changed.
    bool setCell(const QModelIndex& index, const UniCell& value);
    bool setCell(const QModelIndex& row, int column, const UniCell& value)
    {
        return column >= 0 && column < columnCount() && setCell(row.siblingAtColumn(column), value);
    }
    // The row's index among all rows in display order (lots with their positions), as the exchange's
    // row numbering counts; -1 for an invalid index.
    int absoluteIndex(const QModelIndex& index) const;
    QModelIndex rowAtAbsoluteIndex(int absolute) const;
    bool isLot(const QModelIndex& index) const { return index.isValid() && !index.parent().isValid(); }
    // The lot of a row: the row itself for a lot, its parent for a position.
    QModelIndex lotOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    // The user toggled the check box of `cell` and it was written.
    void checkToggled(const QModelIndex& cell);
    // The number of lots changed.
    void lotCountChanged(int count);
    // An editor posted its edit of `cell` (written or not).
    void editPosted(const QModelIndex& cell);
    // A name and its code were chosen from the list of `cell`.
    void choicePosted(const QModelIndex& cell);
    void listClosed(const QModelIndex& cell, const QString& text);
    void textTyped(const QModelIndex& cell, const QString& text);

private:
    // What a collapsed lot shows over its values, and the goods-group name it was collapsed with.
    struct Collapsed {
        QString goodsGroupName;
        QHash<int, UniCell> cells;
    };
    struct Node {
        Node* parent = nullptr;
        std::vector<UniCell> cells;
        std::vector<std::unique_ptr<Node>> children;
        std::optional<Collapsed> collapsed; // a lot only
    };
    Node* nodeOf(const QModelIndex& index) const;
    Node* lotNodeOf(const QModelIndex& index) const;
    bool permitsEdit(const QModelIndex& index) const;
    // Computes the collapsed lot's cells again from its values and shows them.
    void refreshCollapsed(Node* lot);
    void lotRowChanged(Node* lot);
    int rowOf(const Node* node) const;
    std::unique_ptr<Node> makeNode(Node* parent) const;

    QList<UniColumnSpec> m_columns;
    QHash<QString, int> m_byName; // case-folded name to index
    std::unique_ptr<Node> m_root;
    const LotEditPermission* m_permission = nullptr;
};
