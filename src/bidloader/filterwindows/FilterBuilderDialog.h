#pragma once

#include "bidloader/rowfilter/FilterTree.h"

#include <QDialog>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace rowfilter {
class RowFilterProxy;
}

// "Построитель фильтра": the whole filter of a list as a tree from "<корень>" of groups ("И",
// "ИЛИ", "НЕТ И", "НЕТ ИЛИ") and conditions, kept in and taken from filter files. "&Применить"
// and OK give the list the tree; "Отмена" leaves the list's filter as it was last applied.
class FilterBuilderDialog : public QDialog {
    Q_OBJECT
public:
    FilterBuilderDialog(rowfilter::RowFilterProxy& proxy, QWidget* parent);

    // The tree as the dialog shows it; nothing, after "Неверное значение", when a value is wrong.
    std::optional<rowfilter::FilterNode> tree();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum ItemKind { GroupItem = 1, ConditionItem, HintItem };

    void load(const rowfilter::FilterNode& root);
    QTreeWidgetItem* addGroup(QTreeWidgetItem* parent, rowfilter::GroupKind kind);
    void addNode(QTreeWidgetItem* parent, const rowfilter::FilterNode& node);
    void addCondition(QTreeWidgetItem* parent, const std::optional<rowfilter::Condition>& condition);
    // The group new rows go into: the current one, or the group of the current condition.
    QTreeWidgetItem* currentGroup() const;
    void updateHints();
    // Follows the user into the fields of a row.
    void watchRow(QWidget* row);
    std::optional<rowfilter::FilterNode> nodeOf(QTreeWidgetItem* item) const;

    void addConditionClick();
    void addGroupClick();
    void removeRowClick();
    void clearAllClick();
    void openClick();
    void saveAsClick();
    bool applyClick();

    rowfilter::RowFilterProxy& m_proxy;
    QTreeWidget* m_tree = nullptr;
};
