/*
 * Compiles a filter tree into nodes ready for matching and judges rows against them. The
 * constructor copies the tree once, adding to each condition its column's type and, for text
 * matching, a compiled pattern; passes() then walks that copy and asks the caller for a cell's
 * text only when a condition is reached. A single cell is judged by cellPasses, which settles
 * blanks and negation and leaves the comparison itself to positivePasses. Types are copied in, so
 * a change of columns or tree needs a new matcher.
 */
#include "bidloader/rowfilter/FilterMatcher.h"

#include <QDate>

#include <algorithm>

namespace rowfilter {
namespace {

bool isTextMatch(Operator op)
{
    switch (op) {
    case Operator::Contains:
    case Operator::NotContains:
    case Operator::BeginsWith:
    case Operator::NotBeginsWith:
    case Operator::EndsWith:
    case Operator::NotEndsWith: return true;
    default: return false;
    }
}

// The positive form of a negative operator.
std::optional<Operator> positiveOf(Operator op)
{
    // Leaves out NotBlank, since cellPasses answers it before asking here.
    switch (op) {
    case Operator::NotEqual: return Operator::Equal;
    case Operator::NotIn: return Operator::In;
    case Operator::NotContains: return Operator::Contains;
    case Operator::NotBeginsWith: return Operator::BeginsWith;
    case Operator::NotEndsWith: return Operator::EndsWith;
    default: return std::nullopt;
    }
}

// Recursion keeps the shape of the tree but for empty members, so below the root no memberless
// group remains.
FilterMatcher::Node compile(const FilterNode& node, const QList<FilterColumn>& columns)
{
    FilterMatcher::Node out;
    out.isGroup = node.isGroup;
    out.kind = node.kind;
    out.condition = node.condition;
    for (const FilterNode& member : node.members) {
        // nodePasses lets a memberless group pass, so an empty group left inside an Or would make
        // the whole Or pass for every row.
        if (!member.isEmpty())
            out.members.push_back(compile(member, columns));
    }
    if (!node.isGroup) {
        const int column = node.condition.column;
        // A column outside the list keeps the node's default type, Text, instead of reading past
        // the end.
        if (column >= 0 && column < columns.size())
            out.type = columns.at(column).type;
        // The pattern is built here because compiling a regular expression for every row would be
        // costly; it uses the first value alone.
        if (isTextMatch(node.condition.op) && !node.condition.values.isEmpty())
            out.pattern = wildcardPattern(node.condition.op, node.condition.values.first().toString());
    }
    return out;
}

// The condition's column goes to the callback unchecked, so the callback must cope with any index,
// -1 included.
bool nodePasses(const FilterMatcher::Node& node, const FilterMatcher::Cell& cell)
{
    if (!node.isGroup)
        return cellPasses(node.condition, node.type, node.pattern, cell(node.condition.column));
    if (node.members.empty())
        return true;
    // One loop serves both joins: "all" starts at true and stops at the first failing member,
    // "one" starts at false and stops at the first passing one. NotAnd over pass, fail gives false
    // from the loop and true after the negation.
    const bool all = node.kind == GroupKind::And || node.kind == GroupKind::NotAnd;
    bool result = all;
    for (const FilterMatcher::Node& member : node.members) {
        if (nodePasses(member, cell) != all) {
            result = !all;
            break;
        }
    }
    const bool negated = node.kind == GroupKind::NotAnd || node.kind == GroupKind::NotOr;
    return negated ? !result : result;
}

// Expects a positive operator and a cell that is not blank and has been read by type; negation is
// the caller's work. Too few values make a comparison fail.
bool positivePasses(Operator op, const QVariantList& values, const QRegularExpression& pattern,
    const QString& text, const QVariant& cell)
{
    if (isTextMatch(op))
        return pattern.isValid() && pattern.match(text).hasMatch();
    // Strictly before today, so today's date does not pass. The current date is read at each call,
    // so a kept matcher gives other answers after midnight once rows are judged again.
    if (op == Operator::Past)
        return cell.typeId() == QMetaType::QDate && cell.toDate() < QDate::currentDate();
    if (op == Operator::In)
        return std::any_of(values.cbegin(), values.cend(),
            [&](const QVariant& value) { return compareValues(cell, value) == 0; });
    if (op == Operator::Between) {
        if (values.size() < 2)
            return false;
        // The bounds may come in either order: with 10 and 5, low becomes 5 and high 10, and 5, 7
        // and 10 all pass.
        const bool ordered = compareValues(values.at(0), values.at(1)) <= 0;
        const QVariant& low = ordered ? values.at(0) : values.at(1);
        const QVariant& high = ordered ? values.at(1) : values.at(0);
        return compareValues(low, cell) <= 0 && compareValues(cell, high) <= 0;
    }
    if (values.isEmpty())
        return false;
    const int order = compareValues(cell, values.first());
    switch (op) {
    case Operator::Equal: return order == 0;
    case Operator::Less: return order < 0;
    case Operator::LessOrEqual: return order <= 0;
    case Operator::Greater: return order > 0;
    case Operator::GreaterOrEqual: return order >= 0;
    default: return false;
    }
}

} // namespace

// Translates character by character, escaping the rest so that a dot or bracket in the value
// stands for itself. BeginsWith with "a%b" gives "a.*b.*", Contains gives ".*a.*b.*".
QRegularExpression wildcardPattern(Operator op, const QString& value)
{
    QString body;
    for (const QChar c : value) {
        if (c == u'%')
            body += QStringLiteral(".*");
        else if (c == u'_')
            body += u'.';
        else
            body += QRegularExpression::escape(QString(c));
    }
    // Contains and NotContains are neither a begins nor an ends operator, so both sides stay open.
    const bool openStart = op != Operator::BeginsWith && op != Operator::NotBeginsWith;
    const bool openEnd = op != Operator::EndsWith && op != Operator::NotEndsWith;
    const QString pattern = (openStart ? QStringLiteral(".*") : QString()) + body
        + (openEnd ? QStringLiteral(".*") : QString());
    // Anchoring makes the pattern cover the whole text, so the open sides must be spelled out as
    // ".*"; the dot option lets those runs cross line breaks in a cell.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
}

bool cellPasses(
    const Condition& condition, ValueType type, const QRegularExpression& pattern, const QString& text)
{
    const bool blank = text.isEmpty();
    // Blankness is settled from the text before the type is asked, so "abc" in a number column
    // still counts as not blank.
    if (condition.op == Operator::Blank)
        return blank;
    if (condition.op == Operator::NotBlank)
        return !blank;
    const std::optional<Operator> positive = positiveOf(condition.op);
    const Operator op = positive.value_or(condition.op);
    bool passes = false;
    if (!blank) {
        // Text matching reads the cell as shown; the rest by the column's type.
        const std::optional<QVariant> cell
            = isTextMatch(op) ? std::optional<QVariant>(text) : parseShownValue(type, text);
        passes = cell && positivePasses(op, condition.values, pattern, text, *cell);
    }
    // Inverting after the blank and unreadable cases is what lets such cells pass the negative
    // operators: "abc" in a number column leaves passes false, so Equal 5 fails and NotEqual 5
    // passes.
    return positive ? !passes : passes;
}

FilterMatcher::FilterMatcher() = default;

FilterMatcher::FilterMatcher(const FilterNode& root, const QList<FilterColumn>& columns)
    : m_root(compile(root, columns))
{
}

bool FilterMatcher::passes(const Cell& cell) const
{
    return nodePasses(m_root, cell);
}

} // namespace rowfilter
