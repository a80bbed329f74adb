/*
 * Puts a filter tree into a Russian phrase. nodeWords descends the tree, joins the phrases of the
 * members that are not empty and decides on brackets, while conditionWords writes out a single
 * condition with its operator and values. Captions are looked up by column index, so the columns
 * must be those the filter was made for.
 */
#include "bidloader/rowfilter/FilterWords.h"

#include <QStringList>

#include <algorithm>

namespace rowfilter {
namespace {

// Quotes mark texts only, so the text '5' can be told from the number 5.
QString valueWords(const QVariant& value)
{
    const QString shown = shownValue(value);
    return value.typeId() == QMetaType::QString ? QStringLiteral("'%1'").arg(shown) : shown;
}

QString conditionWords(const Condition& condition, const QList<FilterColumn>& columns, bool withCaptions)
{
    // A column outside the list loses its caption, and the condition still reads from its operator
    // on.
    QStringList words;
    if (withCaptions && condition.column >= 0 && condition.column < columns.size())
        words << columns.at(condition.column).caption;
    words << operatorText(condition.op);
    const QVariantList& values = condition.values;
    switch (valueCount(condition.op)) {
    case 0: break;
    case 2:
        // Without exactly two values the phrase ends after the operator, as no bound can be named.
        if (values.size() == 2)
            words << valueWords(values.at(0)) << QStringLiteral("и") << valueWords(values.at(1));
        break;
    case -1: {
        QStringList list;
        for (const QVariant& value : values)
            list << valueWords(value);
        words << QStringLiteral("(%1)").arg(list.join(QStringLiteral(", ")));
        break;
    }
    default:
        if (!values.isEmpty())
            words << valueWords(values.first());
    }
    return words.join(u' ');
}

// The nested flag tells a group that it stands beside other members. With conditions A, B and C,
// And(A, Or(B, C)) reads "A и (B или C)", while the same Or at the top reads "B или C".
QString nodeWords(const FilterNode& node, const QList<FilterColumn>& columns, bool withCaptions, bool nested)
{
    if (!node.isGroup)
        return conditionWords(node.condition, columns, withCaptions);
    // Empty members are not counted, as they add no words and so call for no brackets.
    const auto members = std::count_if(node.members.cbegin(), node.members.cend(),
        [](const FilterNode& member) { return !member.isEmpty(); });
    // A lone member needs no brackets of its own.
    QStringList parts;
    for (const FilterNode& member : node.members) {
        if (!member.isEmpty())
            parts << nodeWords(member, columns, withCaptions, members > 1);
    }
    if (parts.isEmpty())
        return {};
    const bool all = node.kind == GroupKind::And || node.kind == GroupKind::NotAnd;
    const QString joined = parts.join(all ? QStringLiteral(" и ") : QStringLiteral(" или "));
    // A negated group has brackets even around one condition, so they are not added a second time
    // for nesting.
    if (node.kind == GroupKind::NotAnd || node.kind == GroupKind::NotOr)
        return QStringLiteral("нет (%1)").arg(joined);
    return nested && parts.size() > 1 ? QStringLiteral("(%1)").arg(joined) : joined;
}

} // namespace

QString filterWords(const FilterNode& node, const QList<FilterColumn>& columns, bool withCaptions)
{
    return nodeWords(node, columns, withCaptions, false);
}

} // namespace rowfilter
