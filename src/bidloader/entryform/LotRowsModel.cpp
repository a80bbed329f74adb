/*
 * Holds the bid table as a two-level tree, lots under a hidden root and positions under their
 * lots, and serves it to Qt's views. Each node owns its children and one cell per column, and a
 * model index carries a pointer to its node, so an index must not be used after its row is
 * removed. User input arrives through setData, which checks permission before writing and then
 * announces the action by signal; program code writes with setCell, which asks no permission. A
 * collapsed lot also carries computed cells that are displayed over its stored ones and rebuilt
 * when the lot or its positions change.
 */
#include "bidloader/entryform/LotRowsModel.h"

#include "bidloader/entryform/CollapsedLotCells.h"
#include "bidloader/entryform/LotEditPermission.h"
#include "platform/FormatSettings.h"

LotRowsModel::LotRowsModel(QList<UniColumnSpec> columns, QObject* parent)
    : QAbstractItemModel(parent)
    , m_columns(std::move(columns))
    , m_root(std::make_unique<Node>())
{
    // The first column of a name is the one found by it.
    for (int i = 0; i < m_columns.size(); ++i) {
        // Names are case-folded here and in columnIndex, so "price_step" and "PRICE_STEP" find the
        // same column.
        const QString key = m_columns.at(i).name.toCaseFolded();
        if (!m_byName.contains(key))
            m_byName.insert(key, i);
    }
}

LotRowsModel::~LotRowsModel() = default;

int LotRowsModel::columnIndex(QStringView name) const
{
    // An unknown name gives -1, which callers must check before using it as a column.
    return m_byName.value(name.toString().toCaseFolded(), -1);
}

const UniColumnSpec* LotRowsModel::column(int column) const
{
    return column >= 0 && column < m_columns.size() ? &m_columns.at(column) : nullptr;
}

// The node is not yet in the tree: the caller pushes it into the children of the same parent. Its
// cells are sized to the columns at once, so later access needs only a column check.
std::unique_ptr<LotRowsModel::Node> LotRowsModel::makeNode(Node* parent) const
{
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->cells.resize(size_t(m_columns.size()));
    return node;
}

QModelIndex LotRowsModel::addLot()
{
    const int row = lotCount();
    beginInsertRows({}, row, row);
    m_root->children.push_back(makeNode(m_root.get()));
    endInsertRows();
    // Emitted after endInsertRows, so listeners find the new lot already in place.
    emit lotCountChanged(lotCount());
    return index(row, 0);
}

QModelIndex LotRowsModel::addPosition(const QModelIndex& lot)
{
    // Positions go only under lots; an invalid index or another position gives an invalid result
    // and adds nothing.
    Node* parent = isLot(lot) ? nodeOf(lot) : nullptr;
    if (!parent)
        return {};
    const QModelIndex lotIndex = lot.siblingAtColumn(0);
    const int row = int(parent->children.size());
    beginInsertRows(lotIndex, row, row);
    parent->children.push_back(makeNode(parent));
    endInsertRows();
    // A lot that is collapsed at this moment takes the new position into its computed cells.
    refreshCollapsed(parent);
    return index(row, 0, lotIndex);
}

// Adds all lots under a single insert notification, which spares the views one update per lot.
// `fill` receives the final row number: with three lots present and a count of 2 it is called for
// rows 3 and 4. It runs between the begin and end calls, so it must not add or remove rows itself.
void LotRowsModel::appendLots(int count, const std::function<UniCell(int row, int column)>& fill)
{
    if (count <= 0)
        return;
    const int first = lotCount();
    beginInsertRows({}, first, first + count - 1);
    m_root->children.reserve(m_root->children.size() + size_t(count));
    for (int r = 0; r < count; ++r) {
        auto node = makeNode(m_root.get());
        for (int c = 0; c < m_columns.size(); ++c)
            node->cells[size_t(c)] = fill(first + r, c);
        m_root->children.push_back(std::move(node));
    }
    endInsertRows();
    emit lotCountChanged(lotCount());
}

LotRowsModel::Node* LotRowsModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root, which is how Qt names the parent of top-level rows.
    // The root has no cells, so code that reads cells has to check the index first.
    if (!index.isValid() || index.model() != this)
        return m_root.get();
    return static_cast<Node*>(index.internalPointer());
}

// A linear search among the siblings. The node must have a parent, so the root may not be passed.
int LotRowsModel::rowOf(const Node* node) const
{
    const auto& siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node)
            return int(i);
    }
    return -1;
}

// Unlike nodeOf, gives nullptr and not the root when the index belongs to no lot.
LotRowsModel::Node* LotRowsModel::lotNodeOf(const QModelIndex& index) const
{
    const QModelIndex lot = lotOf(index);
    return lot.isValid() && lot.model() == this ? nodeOf(lot) : nullptr;
}

void LotRowsModel::lotRowChanged(Node* lot)
{
    const int row = rowOf(lot);
    // The whole row is announced, since the computed cells can cover more than the column that was
    // changed.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Call after a change to a lot or its positions. It does nothing for an expanded lot, so callers
// need not check.
void LotRowsModel::refreshCollapsed(Node* lot)
{
    if (!lot || !lot->collapsed)
        return;
    const int positions = int(lot->children.size());
    if (positions == 0) {
        // A lot without positions is never shown collapsed.
        lot->collapsed.reset();
    } else {
        lot->collapsed->cells = collapsedLotCells(
            m_columns, positions,
            [lot](int row, int column) {
                // Row 0 is the lot itself and the positions follow from 1, so row 3 reads
                // children[2].
                const Node* node = row == 0 ? lot : lot->children[size_t(row - 1)].get();
                return node->cells[size_t(column)];
            },
            lot->collapsed->goodsGroupName);
    }
    lotRowChanged(lot);
}

void LotRowsModel::collapseLot(const QModelIndex& lot, const QString& goodsGroupName)
{
    if (!hasPositions(lot))
        return;
    Node* node = nodeOf(lot.siblingAtColumn(0));
    // The group name is kept with the state because every rebuild needs it again. The cells start
    // empty and are filled by the refresh.
    node->collapsed = Collapsed { goodsGroupName, {} };
    refreshCollapsed(node);
}

void LotRowsModel::expandLot(const QModelIndex& lot)
{
    Node* node = isLot(lot) ? nodeOf(lot.siblingAtColumn(0)) : nullptr;
    if (!node || !node->collapsed)
        return;
    node->collapsed.reset();
    lotRowChanged(node);
}

bool LotRowsModel::isCollapsed(const QModelIndex& index) const
{
    const Node* lot = lotNodeOf(index);
    return lot && lot->collapsed.has_value();
}

// What the table displays: the computed cell where a collapsed lot has one, otherwise the stored
// cell. Code that needs the row's real data uses cell() instead.
UniCell LotRowsModel::shownCell(const QModelIndex& index) const
{
    if (isLot(index)) {
        const Node* lot = nodeOf(index);
        if (lot->collapsed) {
            const auto covered = lot->collapsed->cells.constFind(index.column());
            if (covered != lot->collapsed->cells.constEnd())
                return *covered;
        }
    }
    return cell(index);
}

UniCell LotRowsModel::cell(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.column() >= m_columns.size())
        return {};
    return nodeOf(index)->cells[size_t(index.column())];
}

std::span<const UniCell> LotRowsModel::rowCells(const QModelIndex& row) const
{
    if (!row.isValid() || row.model() != this)
        return {};
    // A view into the node's own cells, not a copy: it must not outlive the row, and later writes
    // show through it.
    return nodeOf(row)->cells;
}

bool LotRowsModel::setCell(const QModelIndex& index, const UniCell& value)
{
    if (!index.isValid() || index.model() != this || index.column() >= m_columns.size())
        return false;
    UniCell& stored = nodeOf(index)->cells[size_t(index.column())];
    // An equal value counts as no change: no signal goes out and the result is false, the same as
    // for an invalid index.
    if (stored == value)
        return false;
    stored = value;
    emit dataChanged(index, index);
    // A changed position can alter what its collapsed lot displays, so the lot is refreshed too.
    refreshCollapsed(lotNodeOf(index));
    return true;
}

// Numbers lots and positions in one sequence from 0, whether or not lots are collapsed. If the
// first lot has two positions, they are 1 and 2 and the second lot is 3.
int LotRowsModel::absoluteIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const QModelIndex lot = lotOf(index);
    int absolute = 0;
    for (int r = 0; r < lot.row(); ++r)
        absolute += 1 + int(m_root->children[size_t(r)]->children.size());
    return isLot(index) ? absolute : absolute + 1 + index.row();
}

QModelIndex LotRowsModel::rowAtAbsoluteIndex(int absolute) const
{
    if (absolute < 0)
        return {};
    for (int r = 0; r < lotCount(); ++r) {
        const int size = 1 + int(m_root->children[size_t(r)]->children.size());
        // Walks lot by lot, taking off each block's size. With a first lot of two positions, 3 is
        // not below its size of 3, so 0 remains and names the second lot.
        if (absolute < size)
            return absolute == 0 ? index(r, 0) : index(absolute - 1, 0, index(r, 0));
        absolute -= size;
    }
    return {};
}

QModelIndex LotRowsModel::lotOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return (index.parent().isValid() ? index.parent() : index).siblingAtColumn(0);
}

QModelIndex LotRowsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= m_columns.size() || row < 0)
        return {};
    const Node* node = nodeOf(parent);
    // Only column 0 has children, the usual Qt convention, and rowCount follows it too.
    if (parent.isValid() && parent.column() != 0)
        return {};
    if (size_t(row) >= node->children.size())
        return {};
    return createIndex(row, column, node->children[size_t(row)].get());
}

QModelIndex LotRowsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* node = static_cast<Node*>(child.internalPointer());
    Node* parent = node->parent;
    // Lots report no parent, which keeps the root hidden from views.
    if (!parent || parent == m_root.get())
        return {};
    // A parent index is always in column 0, and finding its row searches the lots.
    return createIndex(rowOf(parent), 0, parent);
}

int LotRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int LotRowsModel::columnCount(const QModelIndex&) const
{
    return int(m_columns.size());
}

QVariant LotRowsModel::data(const QModelIndex& index, int role) const
{
    const UniColumnSpec* described = index.isValid() ? column(index.column()) : nullptr;
    if (!described)
        return {};
    const bool check = described->kind == EditorKind::Check;
    if (role == Qt::DisplayRole || role == Qt::CheckStateRole) {
        const UniCell shown = shownCell(index);
        // A check column shows only its box, so it gives no text.
        if (role == Qt::DisplayRole)
            return check ? QVariant() : QVariant(shown.text());
        if (!check)
            return {};
        return shown.hasValue() && shown.value().toBool() ? Qt::Checked : Qt::Unchecked;
    }
    // Editors get the stored value even when the lot is collapsed and displays a computed one.
    const UniCell& value = nodeOf(index)->cells[size_t(index.column())];
    switch (role) {
    case Qt::EditRole: return value.value();
    case CellRole: return QVariant::fromValue(value);
    case Qt::TextAlignmentRole:
        if (described->kind == EditorKind::Memo)
            return int(Qt::AlignLeft | Qt::AlignTop);
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default: return {};
    }
}

bool LotRowsModel::permitsEdit(const QModelIndex& index) const
{
    // With no permission object set, every edit is allowed.
    return !m_permission || m_permission->mayEdit(index);
}

bool LotRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this)
        return false;
    switch (role) {
    case Qt::CheckStateRole: {
        // A partially checked state counts as unchecked.
        const bool checked = value.toInt() == Qt::Checked;
        if (m_permission && !m_permission->mayCheck(index, checked))
            return false;
        const bool changed = setCell(index, UniCell::of(checked));
        // Sent after the write, so a listener reads the new mark from the cell, and only for a
        // real change.
        if (changed)
            emit checkToggled(index);
        return changed;
    }
    case Qt::EditRole:
        if (!permitsEdit(index))
            return false;
        setCell(index, UniCell::of(value));
        // Sent even if the value stayed the same, since the user did finish an edit.
        emit editPosted(index);
        return true;
    case ChoiceRole: {
        const QVariantList pair = value.toList();
        if (pair.size() != 2 || !permitsEdit(index))
            return false;
        // The pair's second value goes into the column to the right, and goes first, so that
        // listeners to the chosen cell's change already find both. A pair chosen in column 4 fills
        // column 5, then column 4.
        setCell(index.siblingAtColumn(index.column() + 1), UniCell::of(pair.at(1)));
        setCell(index, UniCell::of(pair.at(0)));
        emit choicePosted(index);
        return true;
    }
    // This role and the next two only pass on what happened in an editor: they write no cell and
    // ask no permission.
    case ListClosedRole: emit listClosed(index, value.toString()); return true;
    case TypedTextRole: emit textTyped(index, value.toString()); return true;
    case EditEndedRole: emit editPosted(index); return true;
    default: return false;
    }
}

Qt::ItemFlags LotRowsModel::flags(const QModelIndex& index) const
{
    const UniColumnSpec* described = index.isValid() ? column(index.column()) : nullptr;
    if (!described)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell that may not be edited can still be selected.
    if (!permitsEdit(index))
        return flags;
    if (described->kind == EditorKind::Check) {
        if (!described->readOnly)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    // Read-only cells still open their editor: a read-only dictionary takes typed text, a read-only
    // text shows its value for copying.
    if (described->kind != EditorKind::Label)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant LotRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const UniColumnSpec* described = orientation == Qt::Horizontal ? column(section) : nullptr;
    if (!described)
        return {};
    if (role == Qt::DisplayRole)
        return described->caption;
    // The user role gives code the column's name, as opposed to the caption the user sees.
    if (role == Qt::UserRole)
        return described->name;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

bool LotRowsModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (row < 0 || count <= 0 || size_t(row + count) > node->children.size())
        return false;
    beginRemoveRows(parent.siblingAtColumn(0), row, row + count - 1);
    // Erasing the nodes destroys them with their positions. Row 1 with a count of 2 takes out
    // children 1 and 2.
    node->children.erase(node->children.begin() + row, node->children.begin() + row + count);
    endRemoveRows();
    if (!parent.isValid())
        emit lotCountChanged(lotCount());
    else
        refreshCollapsed(node);
    return true;
}
