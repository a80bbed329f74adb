#pragma once

#include "bidloader/rowfilter/FilterValues.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

namespace rowfilter {

// How a group joins its members: all pass, one passes, or the opposite of either.
enum class GroupKind { And, Or, NotAnd, NotOr };

enum class Operator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Between,
    In,
    NotIn,
    Contains,
    NotContains,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Blank,
    NotBlank,
    Past,
};

// What a condition compares: the texts of contains, begins and ends may hold "_" for any one
// character and "%" for any run of them.
struct Condition {
    int column = -1; // of the list's source model
    Operator op = Operator::Equal;
    QVariantList values; // typed as the column compares: QString, double or QDate

    bool operator==(const Condition&) const = default;
};

// A group of members or a single condition. An empty group keeps every row, whatever its kind.
struct FilterNode {
    bool isGroup = true;
    GroupKind kind = GroupKind::And;
    std::vector<FilterNode> members;
    Condition condition;

    static FilterNode group(GroupKind kind, std::vector<FilterNode> members = {});
    static FilterNode leaf(Condition condition);

    // No condition anywhere below.
    bool isEmpty() const;
    // The one column every condition below is about; -1 when none or several.
    int soleColumn() const;

    bool operator==(const FilterNode&) const = default;
};

// The Russian words of a kind and of an operator, as the windows offer them.
QString kindText(GroupKind kind);
QString operatorText(Operator op);

// The operators a column of that type offers, in the order the windows list them.
QList<Operator> operatorsFor(ValueType type);

// How many values an operator takes: 0, 1, 2 (between) or -1 for a list of one or more (in).
int valueCount(Operator op);

// The limits a filter keeps within, whether made in a window or read from a file.
inline constexpr int kMaxDepth = 16;
inline constexpr int kMaxConditions = 500;
inline constexpr int kMaxListValues = 100;
inline constexpr int kMaxValueLength = 1000;

} // namespace rowfilter
