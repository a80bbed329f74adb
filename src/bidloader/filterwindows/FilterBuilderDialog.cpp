/*
 * Shows a filter tree as rows of live widgets and turns those rows back into a tree. load() walks
 * the FilterNode and makes an item for each node with its edit fields as the item's widget;
 * nodeOf() goes the other way and reads the fields, so the edited state lives in the rows alone.
 * Items carry their ItemKind under kKindRole, which tells what widget an item has before it is
 * cast. The proxy's filter changes only in applyClick(). Whoever adds or removes rows must call
 * updateHints() afterwards, which keeps a placeholder row in empty groups.
 */
#include "bidloader/filterwindows/FilterBuilderDialog.h"

#include "bidloader/filterwindows/ConditionEditor.h"
#include "bidloader/filterwindows/FilterFileDialogs.h"
#include "bidloader/rowfilter/RowFilterProxy.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace rowfilter;

namespace {

// ItemKind starts at 1, so an item without this value, which reads as 0, matches no kind.
constexpr int kKindRole = Qt::UserRole;
const QString kHint = QStringLiteral("нажмите кнопку для добавления нового условия");

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default, so Enter pressed in a row's field could otherwise
    // click one of them.
    result->setAutoDefault(false);
    return result;
}

} // namespace

FilterBuilderDialog::FilterBuilderDialog(RowFilterProxy& proxy, QWidget* parent)
    : QDialog(parent)
    , m_proxy(proxy)
{
    setObjectName(QStringLiteral("filterBuilder"));
    setWindowTitle(QStringLiteral("Построитель фильтра"));
    resize(720, 400);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("filterTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    QPushButton* addCondition = button("addConditionButton", QStringLiteral("Добавить &условие"), this);
    QPushButton* addGroup = button("addGroupButton", QStringLiteral("Добавить &группу"), this);
    QPushButton* removeRow = button("removeRowButton", QStringLiteral("Удалить строку"), this);
    QPushButton* clearAll = button("clearAllButton", QStringLiteral("Очистить &всё"), this);
    QPushButton* open = button("openButton", QStringLiteral("&Открыть..."), this);
    QPushButton* saveAs = button("saveAsButton", QStringLiteral("&Сохранить как..."), this);
    QPushButton* ok = button("okButton", QStringLiteral("OK"), this);
    QPushButton* cancel = button("cancelButton", QStringLiteral("Отмена"), this);
    QPushButton* apply = button("applyButton", QStringLiteral("&Применить"), this);

    auto* rows = new QVBoxLayout;
    for (QPushButton* b : { addCondition, addGroup, removeRow, clearAll })
        rows->addWidget(b);
    rows->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_tree, 1);
    middle->addLayout(rows);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(open);
    bottom->addWidget(saveAs);
    bottom->addStretch(1);
    for (QPushButton* b : { ok, cancel, apply })
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(addCondition, &QPushButton::clicked, this, &FilterBuilderDialog::addConditionClick);
    connect(addGroup, &QPushButton::clicked, this, &FilterBuilderDialog::addGroupClick);
    connect(removeRow, &QPushButton::clicked, this, &FilterBuilderDialog::removeRowClick);
    connect(clearAll, &QPushButton::clicked, this, &FilterBuilderDialog::clearAllClick);
    connect(open, &QPushButton::clicked, this, &FilterBuilderDialog::openClick);
    connect(saveAs, &QPushButton::clicked, this, &FilterBuilderDialog::saveAsClick);
    connect(apply, &QPushButton::clicked, this, &FilterBuilderDialog::applyClick);
    // Closes only after the filter was taken; with a wrong value in some row the dialog stays open
    // for correction.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (applyClick())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &FilterBuilderDialog::reject);
    load(proxy.filter());
}

// The root is taken as a group: only its kind and members are read. It becomes topLevelItem(0),
// which tree(), updateHints() and currentGroup() count on finding.
void FilterBuilderDialog::load(const FilterNode& root)
{
    m_tree->clear();
    QTreeWidgetItem* top = addGroup(nullptr, root.kind);
    for (const FilterNode& member : root.members)
        addNode(top, member);
    m_tree->setCurrentItem(top);
    updateHints();
}

// Without a parent the item becomes the root row, the one with the "<корень>" label.
QTreeWidgetItem* FilterBuilderDialog::addGroup(QTreeWidgetItem* parent, GroupKind kind)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setData(0, kKindRole, GroupItem);
    auto* row = new QWidget(m_tree);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!parent)
        layout->addWidget(new QLabel(QStringLiteral("<корень>"), row));
    auto* kinds = new QComboBox(row);
    kinds->setObjectName(QStringLiteral("groupKind"));
    for (const GroupKind k : { GroupKind::And, GroupKind::Or, GroupKind::NotAnd, GroupKind::NotOr })
        kinds->addItem(kindText(k), int(k));
    // The kind is looked up by its stored int, not by its place in the list, and nodeOf() casts
    // the same int back to GroupKind.
    kinds->setCurrentIndex(kinds->findData(int(kind)));
    layout->addWidget(kinds);
    layout->addWidget(new QLabel(QStringLiteral("применить текущие условия"), row));
    layout->addStretch(1);
    m_tree->setItemWidget(item, 0, row);
    // Has to follow the making of the fields, since watchRow() reaches only the widgets the row
    // has by then.
    watchRow(row);
    item->setExpanded(true);
    return item;
}

// Recurses in member order, so the rows keep the order of the tree: A and a group of B and C
// become row A, a group row, and B and C under it.
void FilterBuilderDialog::addNode(QTreeWidgetItem* parent, const FilterNode& node)
{
    if (!node.isGroup) {
        addCondition(parent, node.condition);
        return;
    }
    QTreeWidgetItem* group = addGroup(parent, node.kind);
    for (const FilterNode& member : node.members)
        addNode(group, member);
}

void FilterBuilderDialog::addCondition(QTreeWidgetItem* parent, const std::optional<Condition>& condition)
{
    // A new condition starts on the first column the list filters: with columns 0 and 1 not
    // filterable, it starts on 2.
    int first = 0;
    while (first < m_proxy.filterColumns().size() && !m_proxy.isFilterable(first))
        ++first;
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, kKindRole, ConditionItem);
    auto* editor = new ConditionEditor(m_proxy, condition ? condition->column : first, true, false, m_tree);
    if (condition)
        editor->setCondition(*condition);
    m_tree->setItemWidget(item, 0, editor);
    watchRow(editor);
}

// findChildren() goes down through all levels, so fields nested inside an editor are watched too.
// Widgets a row creates later are not.
void FilterBuilderDialog::watchRow(QWidget* row)
{
    row->installEventFilter(this);
    for (QWidget* part : row->findChildren<QWidget*>())
        part->installEventFilter(this);
}

bool FilterBuilderDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Clicking or tabbing into a row's fields makes it the current row, where new rows go.
    auto* widget = qobject_cast<QWidget*>(watched);
    // A drop-down's own list is a window apart, not in the row.
    if (widget && widget->window() == this
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)) {
        // The row is found by position: the field's corner, one pixel in, is mapped to viewport
        // coordinates, which is what itemAt() takes.
        const QPoint at = m_tree->viewport()->mapFromGlobal(widget->mapToGlobal(QPoint(1, 1)));
        if (QTreeWidgetItem* item = m_tree->itemAt(at))
            m_tree->setCurrentItem(item);
    }
    return QDialog::eventFilter(watched, event);
}

// Conditions and hints are made only as children of a group, so one step up from either is enough.
// With no current row, new rows go to the root.
QTreeWidgetItem* FilterBuilderDialog::currentGroup() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return m_tree->topLevelItem(0);
    return item->data(0, kKindRole).toInt() == GroupItem ? item : item->parent();
}

// Walks the groups from the root, level by level, and evens out each one: a group with real rows
// loses its hint, a group without any gets one. A group with a hint and a condition just added
// counts one row, so the hint goes.
void FilterBuilderDialog::updateHints()
{
    QList<QTreeWidgetItem*> groups { m_tree->topLevelItem(0) };
    while (!groups.isEmpty()) {
        QTreeWidgetItem* group = groups.takeFirst();
        QTreeWidgetItem* hint = nullptr;
        int rows = 0;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* child = group->child(i);
            const int kind = child->data(0, kKindRole).toInt();
            if (kind == HintItem)
                hint = child;
            else
                ++rows;
            if (kind == GroupItem)
                groups << child;
        }
        if (rows > 0) {
            // Done after the loop, as deleting a child inside it would shift the indices still to
            // be visited. With no hint this deletes null, which does nothing.
            delete hint;
        } else if (!hint) {
            hint = new QTreeWidgetItem(group, { kHint });
            hint->setData(0, kKindRole, HintItem);
            // Leaves out ItemIsSelectable, so the hint is not selected like a real row.
            hint->setFlags(Qt::ItemIsEnabled);
            group->setExpanded(true);
        }
    }
}

// Nothing means that a condition somewhere below has no usable value; the first such condition
// ends the walk, and the empty result passes up through all enclosing groups. A group without
// members is no failure and comes back as an empty group.
std::optional<FilterNode> FilterBuilderDialog::nodeOf(QTreeWidgetItem* item) const
{
    QWidget* widget = m_tree->itemWidget(item, 0);
    if (item->data(0, kKindRole).toInt() == ConditionItem) {
        const std::optional<Condition> condition = static_cast<ConditionEditor*>(widget)->condition();
        if (!condition)
            return std::nullopt;
        return FilterNode::leaf(*condition);
    }
    auto* kinds = widget->findChild<QComboBox*>(QStringLiteral("groupKind"));
    FilterNode group = FilterNode::group(GroupKind(kinds->currentData().toInt()));
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        // Hints have no widget to read, so they must be left out before the recursion.
        if (child->data(0, kKindRole).toInt() == HintItem)
            continue;
        const std::optional<FilterNode> member = nodeOf(child);
        if (!member) {
            m_tree->setCurrentItem(child);
            return std::nullopt;
        }
        group.members.push_back(*member);
    }
    return group;
}

// The box is shown here and not in nodeOf(), so one attempt brings one message however deep the
// wrong value lies.
std::optional<FilterNode> FilterBuilderDialog::tree()
{
    std::optional<FilterNode> root = nodeOf(m_tree->topLevelItem(0));
    if (!root)
        showInvalidValue(this);
    return root;
}

void FilterBuilderDialog::addConditionClick()
{
    QTreeWidgetItem* group = currentGroup();
    addCondition(group, std::nullopt);
    updateHints();
    // addCondition() returns no item, but new items are appended, so the last child is the new
    // row. From it currentGroup() finds the same group again, and repeated clicks add siblings.
    m_tree->setCurrentItem(group->child(group->childCount() - 1));
}

// The new group becomes current, so the next condition added goes inside it.
void FilterBuilderDialog::addGroupClick()
{
    QTreeWidgetItem* group = addGroup(currentGroup(), GroupKind::And);
    updateHints();
    m_tree->setCurrentItem(group);
}

void FilterBuilderDialog::removeRowClick()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The root has no parent and must stay, as the rest of the dialog relies on it; a hint goes
    // only when its group gets a row.
    if (!item || !item->parent() || item->data(0, kKindRole).toInt() == HintItem)
        return;
    // Deleting a group takes its whole subtree along. updateHints() then gives the parent its hint
    // back if this was its last row.
    delete item;
    updateHints();
}

// Empties the rows only; the list keeps its filter until it is applied.
void FilterBuilderDialog::clearAllClick()
{
    load(FilterNode::group(GroupKind::And));
}

void FilterBuilderDialog::openClick()
{
    // After a cancel or a refused file the present rows stay as they are.
    if (const std::optional<FilterNode> root = openFilterFile(this, m_proxy.filterColumns()))
        load(*root);
}

void FilterBuilderDialog::saveAsClick()
{
    // Saves the rows as shown, applied or not. A wrong value stops this before a file name is
    // asked for.
    if (const std::optional<FilterNode> root = tree())
        saveFilterFileAs(this, *root, m_proxy.filterColumns());
}

// The proxy gets the tree whole or not at all; the result tells the OK button whether it may close
// the dialog.
bool FilterBuilderDialog::applyClick()
{
    const std::optional<FilterNode> root = tree();
    if (root)
        m_proxy.setFilter(*root);
    return root.has_value();
}
