/*
 * Builds and questions the filter tree, and holds the tables that tie operators to their words,
 * column types and value counts. A node is either a group or a condition as isGroup says, and the
 * recursive questions read only the half that applies. Empty groups are skipped throughout, so
 * they change neither the answer about columns nor the one about emptiness. An operator added to
 * the enumeration needs its place in each of the tables here.
 */
#include "bidloader/rowfilter/FilterTree.h"

namespace rowfilter {

FilterNode FilterNode::group(GroupKind kind, std::vector<FilterNode> members)
{
    FilterNode node;
    node.kind = kind;
    node.members = std::move(members);
    return node;
}

// Clears isGroup, which is true by default; without that the condition would be ignored and the
// node taken for an empty group.
FilterNode FilterNode::leaf(Condition condition)
{
    FilterNode node;
    node.isGroup = false;
    node.condition = std::move(condition);
    return node;
}

// A group holding only empty groups is empty too, at any depth. A condition is never empty, even
// with no values.
bool FilterNode::isEmpty() const
{
    if (!isGroup)
        return false;
    for (const FilterNode& member : members) {
        if (!member.isEmpty())
            return false;
    }
    return true;
}

// Conditions on columns 2 and 2 give 2; on 2 and 3 give -1. The kinds of the groups play no part.
int FilterNode::soleColumn() const
{
    if (!isGroup)
        return condition.column;
    int column = -1;
    for (const FilterNode& member : members) {
        // An empty group answers -1 as well, so without this skip it would pass for a member with
        // mixed columns.
        if (member.isEmpty())
            continue;
        const int own = member.soleColumn();
        // A member with no single column of its own settles the answer, as does one that differs
        // from the column found so far.
        if (own < 0 || (column >= 0 && own != column))
            return -1;
        column = own;
    }
    return column;
}

QString kindText(GroupKind kind)
{
    switch (kind) {
    case GroupKind::And: return QStringLiteral("И");
    case GroupKind::Or: return QStringLiteral("ИЛИ");
    case GroupKind::NotAnd: return QStringLiteral("НЕТ И");
    case GroupKind::NotOr: return QStringLiteral("НЕТ ИЛИ");
    }
    // Reached only by a value outside the enumeration; with no default above, the compiler can
    // warn of a kind left out.
    return {};
}

QString operatorText(Operator op)
{
    switch (op) {
    case Operator::Equal: return QStringLiteral("равно");
    case Operator::NotEqual: return QStringLiteral("не равно");
    case Operator::Less: return QStringLiteral("меньше");
    case Operator::LessOrEqual: return QStringLiteral("меньше или равно");
    case Operator::Greater: return QStringLiteral("больше");
    case Operator::GreaterOrEqual: return QStringLiteral("больше или равно");
    case Operator::Between: return QStringLiteral("между");
    case Operator::In: return QStringLiteral("в");
    case Operator::NotIn: return QStringLiteral("не в");
    case Operator::Contains: return QStringLiteral("содержит");
    case Operator::NotContains: return QStringLiteral("не содержит");
    case Operator::BeginsWith: return QStringLiteral("начинается с");
    case Operator::NotBeginsWith: return QStringLiteral("не начинается с");
    case Operator::EndsWith: return QStringLiteral("заканчивается на");
    case Operator::NotEndsWith: return QStringLiteral("не заканчивается на");
    case Operator::Blank: return QStringLiteral("пусто");
    case Operator::NotBlank: return QStringLiteral("не пусто");
    case Operator::Past: return QStringLiteral("проходит");
    }
    return {};
}

// The comparisons suit every type; text matching is offered for text alone and Past for dates
// alone, and the two blank tests close each list.
QList<Operator> operatorsFor(ValueType type)
{
    QList<Operator> ops { Operator::Equal, Operator::NotEqual, Operator::Less, Operator::LessOrEqual,
        Operator::Greater, Operator::GreaterOrEqual, Operator::Between, Operator::In, Operator::NotIn };
    if (type == ValueType::Text)
        ops << Operator::Contains << Operator::NotContains << Operator::BeginsWith << Operator::NotBeginsWith
            << Operator::EndsWith << Operator::NotEndsWith;
    if (type == ValueType::Date)
        ops << Operator::Past;
    ops << Operator::Blank << Operator::NotBlank;
    return ops;
}

// The -1 is a mark and not a count, so callers must test for it before using the result as a size.
int valueCount(Operator op)
{
    switch (op) {
    case Operator::Blank:
    case Operator::NotBlank:
    case Operator::Past: return 0;
    case Operator::Between: return 2;
    case Operator::In:
    case Operator::NotIn: return -1;
    default: return 1;
    }
}

} // namespace rowfilter
