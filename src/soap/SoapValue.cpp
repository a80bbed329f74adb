/*
 * Represents one SOAP value in either of two forms behind shared, read-only data: a built value
 * carries its kind, type and content in fields, while a value read from an answer is a node index
 * into a SoapTree. The accessors ask tree() which form they have, then read the fields or the
 * node. Children of a read value are new values over the same data, so the tree lives as long as
 * one of them does. The conversions to plain types rest on kind() and toString(), and throw
 * SoapError when the content does not fit.
 */
#include "soap/SoapValue.h"

#include "soap/SoapError.h"
#include "soap/SoapTree.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace soap {

// The factories below fill this aggregate by position, so moving or inserting a field changes what
// they set. When tree is set the other fields keep their defaults, and the accessors must not
// answer from them.
struct SoapValue::Data {
    Kind kind = Kind::Null;
    SoapType type;
    QString text;
    QList<SoapValue> items;
    QList<SoapMember> members;
    std::unique_ptr<const SoapTree> tree; // of an answer read: its values are its nodes
    QStringList texts; // an array built from strings: its items are made only when asked for
};

namespace {

SoapValue::Kind kindOf(SoapTree::Kind kind)
{
    switch (kind) {
    case SoapTree::Kind::Scalar: return SoapValue::Kind::Scalar;
    case SoapTree::Kind::Array: return SoapValue::Kind::Array;
    case SoapTree::Kind::Struct: return SoapValue::Kind::Struct;
    case SoapTree::Kind::Null:
    case SoapTree::Kind::Reference: break; // a value never stands at a reference
    }
    return SoapValue::Kind::Null;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

template<typename Unit> bool isAscii(Unit unit)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass as ASCII without
    // the conversion.
    return std::make_unsigned_t<Unit>(unit) < 0x80;
}

// Names of a built value are QStrings, of a read one UTF-8: both compare as any string view. Names
// are nearly always ASCII, which compares unit by unit; anything else takes Unicode case folding.
template<typename Unit>
bool sameNameIgnoringCase(const Unit* units, qsizetype size, QAnyStringView name, QStringView candidate)
{
    // The sizes can't settle anything yet: they count UTF-8 bytes on one side and UTF-16 units on
    // the other, so "é" may be 2 against 1.
    const qsizetype common = std::min(size, candidate.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = char16_t(std::make_unsigned_t<Unit>(units[i]));
        const char16_t b = candidate[i].unicode();
        // This must come before the mismatch test: the first byte of a UTF-8 "é" (0xC3) differs
        // from its UTF-16 unit (0x00E9), though the letters are equal.
        if (!isAscii(a) || !isAscii(b))
            return QAnyStringView::compare(name, candidate, Qt::CaseInsensitive) == 0;
        if (a != b && asciiLower(a) != asciiLower(b))
            return false;
    }
    if (size == candidate.size())
        return true;
    // Here the common part matched and was all ASCII. If the longer name goes on in ASCII, the
    // names differ: "items" against "item" leaves "s", so the answer is false without the Unicode
    // comparison.
    const bool tailAscii = size > candidate.size()
        ? std::all_of(units + common, units + size, isAscii<Unit>)
        : std::all_of(candidate.utf16() + common, candidate.utf16() + candidate.size(), isAscii<char16_t>);
    return !tailAscii && QAnyStringView::compare(name, candidate, Qt::CaseInsensitive) == 0;
}

bool sameNameIgnoringCase(QUtf8StringView name, QStringView candidate)
{
    return sameNameIgnoringCase(name.data(), name.size(), name, candidate);
}

bool sameNameIgnoringCase(QStringView name, QStringView candidate)
{
    return sameNameIgnoringCase(name.utf16(), name.size(), name, candidate);
}

template<typename Name> bool isOneOf(Name name, std::initializer_list<QStringView> names)
{
    for (QStringView candidate : names) {
        if (sameNameIgnoringCase(name, candidate))
            return true;
    }
    return false;
}

[[noreturn]] void notOfType(const QString& text, const char* type)
{
    // At most 64 characters of the value go into the message. Both arguments are put in by one
    // arg() call, so a "%2" inside the value is not taken for a placeholder.
    throw SoapError(SoapError::Kind::Response,
        QStringLiteral("The response holds \"%1\" where %2 was expected")
            .arg(text.left(64), QLatin1String(type)));
}

} // namespace

SoapType SoapType::xsd(const QString& name)
{
    static const QString ns = QString::fromLatin1(xsdNamespace);
    return { ns, name };
}

SoapValue::SoapValue() = default;

SoapValue::SoapValue(std::shared_ptr<const Data> tree, quint32 node)
    : m_data(std::move(tree))
    , m_node(m_data->tree->target(node))
{
}

SoapValue SoapValue::fromTree(std::unique_ptr<const SoapTree> tree, quint32 node)
{
    auto data = std::make_shared<Data>();
    data->tree = std::move(tree);
    return SoapValue(std::move(data), node);
}

const SoapTree* SoapValue::tree() const
{
    // Null both for a default-constructed value, which has no data at all, and for a built one;
    // callers that get null still have to check m_data.
    return m_data ? m_data->tree.get() : nullptr;
}

SoapValue SoapValue::scalar(const QString& text, const SoapType& type)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Scalar, type, text, {}, {}, {}, {} });
    return value;
}

SoapValue SoapValue::fromString(const QString& text)
{
    return scalar(text, SoapType::xsd(QStringLiteral("string")));
}

SoapValue SoapValue::fromInt(qint32 value)
{
    return scalar(QString::number(value), SoapType::xsd(QStringLiteral("int")));
}

SoapValue SoapValue::fromDouble(double value)
{
    QString text;
    if (std::isnan(value))
        text = QStringLiteral("NaN");
    else if (std::isinf(value))
        text = value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    else
        text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    return scalar(text, SoapType::xsd(QStringLiteral("double")));
}

SoapValue SoapValue::fromBool(bool value)
{
    return scalar(
        value ? QStringLiteral("true") : QStringLiteral("false"), SoapType::xsd(QStringLiteral("boolean")));
}

SoapValue SoapValue::fromStringList(const QStringList& items)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(
        Data { Kind::Array, SoapType::xsd(QStringLiteral("string")), {}, {}, {}, {}, items });
    return value;
}

SoapValue SoapValue::array(const QList<SoapValue>& items, const SoapType& itemType)
{
    // The type stored is that of the items, not of the array itself.
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Array, itemType, {}, items, {}, {}, {} });
    return value;
}

SoapValue SoapValue::object(const SoapType& type, const QList<SoapMember>& members)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Struct, type, {}, {}, members, {}, {} });
    return value;
}

SoapValue::Kind SoapValue::kind() const
{
    if (tree())
        return kindOf(tree()->kind(m_node));
    return m_data ? m_data->kind : Kind::Null;
}

SoapType SoapValue::type() const
{
    // A tree keeps type names without a namespace, so the type of a read value has an empty one,
    // unlike the types xsd() makes.
    if (tree())
        return kind() == Kind::Null ? SoapType() : SoapType { {}, tree()->typeName(m_node).toString() };
    return m_data ? m_data->type : SoapType();
}

QString SoapValue::text() const
{
    // The kind is checked first because a container's node holds its end index in the same field,
    // which the tree would take for an offset into its texts.
    if (tree())
        return kind() == Kind::Scalar ? tree()->text(m_node).toString() : QString();
    return m_data ? m_data->text : QString();
}

const QStringList* SoapValue::itemTexts() const
{
    // An empty string list gives null as well; callers then fall back to the items field, which is
    // empty too, so the result is the same.
    return m_data && !tree() && !m_data->texts.isEmpty() ? &m_data->texts : nullptr;
}

QList<SoapValue> SoapValue::items() const
{
    if (const QStringList* texts = itemTexts()) {
        QList<SoapValue> result;
        result.reserve(texts->size());
        for (const QString& text : *texts)
            result.append(fromString(text));
        return result;
    }
    if (!tree())
        return m_data ? m_data->items : QList<SoapValue>();
    QList<SoapValue> result;
    // A read struct gives no items here, although toStringList() accepts one.
    if (kind() == Kind::Array)
        tree()->findChild(m_node, [&](quint32 item) {
            result.append(SoapValue(m_data, item));
            // Returning false keeps findChild() going, so it serves as a loop over the direct
            // children; nested descendants are skipped.
            return false;
        });
    return result;
}

QList<SoapMember> SoapValue::members() const
{
    if (!tree())
        return m_data ? m_data->members : QList<SoapMember>();
    QList<SoapMember> result;
    if (kind() != Kind::Struct)
        return result;
    qsizetype count = 0;
    // A separate count, because the node's end index would include the descendants of nested
    // members.
    tree()->findChild(m_node, [&](quint32) { return ++count, false; });
    result.reserve(count);
    // Members mostly share a name (the items of an array written without its type): each run of
    // one name shares one string.
    QUtf8StringView lastName;
    QString lastString;
    tree()->findChild(m_node, [&](quint32 member) {
        const QUtf8StringView name = tree()->name(member);
        // Compares where the names are stored, not their characters. Equal names stored at two
        // places just cost one more string; the result stays right.
        if (name.data() != lastName.data() || name.size() != lastName.size()) {
            lastName = name;
            lastString = name.toString();
        }
        // The name was taken from the member's own node, before the constructor follows a
        // reference, so a referenced value keeps the name it has in this struct.
        result.append({ lastString, SoapValue(m_data, member) });
        return false;
    });
    return result;
}

std::optional<SoapValue> SoapValue::findMember(std::initializer_list<QStringView> names) const
{
    if (!tree()) {
        for (const SoapMember& m : m_data ? m_data->members : QList<SoapMember>()) {
            if (isOneOf(QStringView(m.name), names))
                return m.value;
        }
        return std::nullopt;
    }
    if (kind() != Kind::Struct)
        return std::nullopt;
    // The first member in document order that matches any of the names wins; the order of the
    // names gives no priority, and later duplicates are ignored.
    const quint32 found
        = tree()->findChild(m_node, [&](quint32 member) { return isOneOf(tree()->name(member), names); });
    // size() is one past the last node, which findChild() returns when nothing matched.
    if (found == tree()->size())
        return std::nullopt;
    return SoapValue(m_data, found);
}

QString SoapValue::toString() const
{
    switch (kind()) {
    // Null reads as empty text, which is why the conversions below turn it into 0, 0.0 or false
    // instead of throwing.
    case Kind::Null: return {};
    case Kind::Scalar: return text();
    case Kind::Array:
    case Kind::Struct: break;
    }
    throw SoapError(
        SoapError::Kind::Response, QStringLiteral("The response holds a structure where text was expected"));
}

qint32 SoapValue::toInt() const
{
    const QString value = toString().trimmed();
    if (value.isEmpty())
        return 0;
    bool ok = false;
    // Fails on a value outside 32 bits too: "2147483648" throws rather than wrapping round.
    const qint32 result = value.toInt(&ok);
    if (!ok)
        notOfType(value, "an integer");
    return result;
}

double SoapValue::toDouble() const
{
    const QString value = toString().trimmed();
    if (value.isEmpty())
        return 0;
    if (value == QLatin1String("INF"))
        return std::numeric_limits<double>::infinity();
    if (value == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();
    if (value == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double result = value.toDouble(&ok);
    // The accepted spellings of infinity and NaN have returned above, so the finite check refuses
    // others that Qt may parse, such as "inf".
    if (!ok || !std::isfinite(result))
        notOfType(value, "a number");
    return result;
}

bool SoapValue::toBool() const
{
    const QString value = toString().trimmed();
    if (value.isEmpty() || value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    // Case matters: "TRUE" is refused with an exception.
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    notOfType(value, "a Boolean");
}

QStringList SoapValue::toStringList() const
{
    // A missing or blank element counts as an empty list, while a scalar with other text throws
    // below.
    if (kind() == Kind::Null || (kind() == Kind::Scalar && text().trimmed().isEmpty()))
        return {};
    // Items written without an array type read as the members of a struct.
    if (kind() != Kind::Array && kind() != Kind::Struct)
        throw SoapError(
            SoapError::Kind::Response, QStringLiteral("The response holds no array where one was expected"));
    if (const QStringList* texts = itemTexts())
        return *texts;
    QStringList result;
    if (!tree()) {
        if (kind() == Kind::Struct) {
            for (const SoapMember& member : m_data->members)
                result.append(member.value.toString());
        } else {
            for (const SoapValue& item : m_data->items)
                result.append(item.toString());
        }
        return result;
    }
    // Counts all descendants, which equals the number of items whenever the call succeeds, as a
    // nested array or struct makes toString() throw.
    result.reserve(tree()->next(m_node) - m_node - 1);
    tree()->findChild(m_node, [&](quint32 item) {
        // Going through a SoapValue follows references, and a null item becomes an empty string,
        // so positions in the list match those in the answer.
        result.append(SoapValue(m_data, item).toString());
        return false;
    });
    return result;
}

} // namespace soap
