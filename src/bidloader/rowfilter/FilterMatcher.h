#pragma once

#include "bidloader/rowfilter/FilterColumn.h"
#include "bidloader/rowfilter/FilterTree.h"

#include <QList>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace rowfilter {

// A filter made ready for many rows: its patterns compiled once. A cell is given as the text it
// shows; an empty text is a blank cell, and a cell its column's type cannot read passes only the
// negative conditions ("не равно", "не в", "не содержит" and the like).
class FilterMatcher {
public:
    FilterMatcher(); // keeps every row
    FilterMatcher(const FilterNode& root, const QList<FilterColumn>& columns);

    using Cell = std::function<QString(int column)>;
    bool passes(const Cell& cell) const;

    struct Node {
        bool isGroup = true;
        GroupKind kind = GroupKind::And;
        std::vector<Node> members;
        Condition condition;
        ValueType type = ValueType::Text;
        QRegularExpression pattern; // contains, begins and ends
    };

private:
    Node m_root;
};

// Whether one cell passes one condition; the pattern is the compiled one of contains, begins, ends.
bool cellPasses(
    const Condition& condition, ValueType type, const QRegularExpression& pattern, const QString& text);

// The anchored pattern of a contains, begins or ends condition: "_" any one character, "%" any run.
QRegularExpression wildcardPattern(Operator op, const QString& value);

} // namespace rowfilter
