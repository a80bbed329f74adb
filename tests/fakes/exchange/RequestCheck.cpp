/*
 * Compares the parts of a decoded request with the declared operation and returns the first
 * mismatch as a sentence, or nothing. Parts and struct members are first brought to one common
 * form, so that one routine checks both. That routine settles duplicates, names and order before
 * it looks at values. The value check calls it again for nested structs and calls itself for array
 * items, while a path such as Items[2].Name grows along the way for the messages.
 */
#include "RequestCheck.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace fakeexchange {
namespace {

using soap::SoapMember;
using soap::SoapValue;

// Parts of an operation and members of a class are checked alike.
struct Declared {
    QString name;
    WireType type;
    // Borrowed from the contract, which must outlive the check. valueProblem() refuses a struct
    // value when this is null.
    const StructSpec* structure;
    bool isVar;
};

// Leaves out the parts that only the response carries, so a request that sends one finds it
// undeclared in layoutProblem().
QList<Declared> declaredIn(const QList<PartSpec>& parts)
{
    QList<Declared> declared;
    for (const PartSpec& part : parts) {
        if (part.isSent())
            declared.append({ part.name, part.type, part.structure, part.direction == Direction::Var });
    }
    return declared;
}

QList<Declared> declaredIn(const StructSpec& structure)
{
    QList<Declared> declared;
    for (const StructMember& member : structure.members)
        declared.append({ member.name, member.type, member.structure, false });
    return declared;
}

// "part \"sParam\"", "var part \"ErrorMes\"", "member \"AuthorisationData.Login\"".
QString label(const QString& owner, const Declared& item)
{
    if (!owner.isEmpty())
        return QStringLiteral("member \"%1.%2\"").arg(owner, item.name);
    return QStringLiteral("%1 \"%2\"")
        .arg(item.isVar ? QStringLiteral("var part") : QStringLiteral("part"), item.name);
}

// Serves names the request brought, which may match no declaration, so it cannot tell a var part
// from a plain one.
QString sentLabel(const QString& owner, const QString& name)
{
    return owner.isEmpty() ? QStringLiteral("part \"%1\"").arg(name)
                           : QStringLiteral("member \"%1.%2\"").arg(owner, name);
}

QString typeName(WireType type, const StructSpec* structure)
{
    switch (type) {
    case WireType::Int: return QStringLiteral("xsd:int");
    case WireType::String: return QStringLiteral("xsd:string");
    case WireType::Double: return QStringLiteral("xsd:double");
    case WireType::Boolean: return QStringLiteral("xsd:boolean");
    case WireType::StringArray: return QStringLiteral("an array of xsd:string");
    case WireType::Struct: return structure ? structure->name : QStringLiteral("a struct");
    case WireType::StructArray:
        return QStringLiteral("an array of %1").arg(structure ? structure->name : QStringLiteral("structs"));
    }
    return {};
}

QString sentTypeName(const SoapValue& value)
{
    switch (value.kind()) {
    case SoapValue::Kind::Null: return QStringLiteral("nil");
    case SoapValue::Kind::Scalar:
        return value.type().name.isEmpty() ? QStringLiteral("untyped text")
                                           : QStringLiteral("xsd:") + value.type().name;
    case SoapValue::Kind::Array: return QStringLiteral("an array");
    case SoapValue::Kind::Struct: return value.type().name;
    }
    return {};
}

// The lexical forms of the XML schema types (surrounding white space collapses for all but strings).
bool isLexical(WireType type, const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    switch (type) {
    // toInt() also sets the range: 2147483647 passes, 2147483648 does not.
    case WireType::Int: trimmed.toInt(&ok); return ok;
    case WireType::Boolean:
        return trimmed == u"true" || trimmed == u"false" || trimmed == u"1" || trimmed == u"0";
    case WireType::Double: {
        if (trimmed == u"INF" || trimmed == u"-INF" || trimmed == u"NaN")
            return true;
        const double number = trimmed.toDouble(&ok);
        return ok && std::isfinite(number);
    }
    default: return true;
    }
}

const QString& xsdLocalName(WireType type)
{
    // Static, because the function hands out references to these strings.
    static const QString names[] = { QStringLiteral("int"), QStringLiteral("string"),
        QStringLiteral("double"), QStringLiteral("boolean") };
    switch (type) {
    case WireType::Int: return names[0];
    case WireType::Double: return names[2];
    case WireType::Boolean: return names[3];
    default: return names[1];
    }
}

// Declared ahead because valueProblem() and layoutProblem() call each other. The empty default
// serves struct members, which have no out parts.
std::optional<QString> layoutProblem(const QList<Declared>& declared, const QList<SoapMember>& sent,
    const QString& owner, const QStringList& returnedOnly = {});

// A value against its declared type; `what` names it in the answer, `path` is the owner of its
// members. `element` is the name of the element that holds it: the reader names an untyped struct
// after it (empty for array items, whose class their array states).
std::optional<QString> valueProblem(const QString& what, const QString& path, const QString& element,
    WireType type, const StructSpec* structure, const SoapValue& value)
{
    auto mistyped = [&] {
        return QStringLiteral("%1 must be %2, not %3")
            .arg(what, typeName(type, structure), sentTypeName(value));
    };
    switch (type) {
    case WireType::Int:
    case WireType::Double:
    case WireType::Boolean:
    case WireType::String:
        // A nil string is accepted here. A nil int, double or boolean goes on to the next test,
        // fails it because its kind is Null and not Scalar, and is reported as nil.
        if (value.isNull() && type == WireType::String)
            return std::nullopt;
        if (value.kind() != SoapValue::Kind::Scalar)
            return mistyped();
        // An empty type name means the text came untyped, and then the lexical test alone decides.
        if (!value.type().name.isEmpty() && value.type().name != xsdLocalName(type))
            return mistyped();
        if (!isLexical(type, value.text()))
            return QStringLiteral("%1 must be %2: \"%3\" is not one")
                .arg(what, typeName(type, structure), value.text().left(40));
        return std::nullopt;
    case WireType::StringArray:
    case WireType::StructArray: {
        if (value.isNull())
            return std::nullopt;
        if (value.kind() != SoapValue::Kind::Array)
            return mistyped();
        const WireType itemType = type == WireType::StringArray ? WireType::String : WireType::Struct;
        const QString itemTypeName = type == WireType::StringArray
            ? xsdLocalName(WireType::String)
            : (structure ? structure->name : QString());
        if (!value.type().name.isEmpty() && value.type().name != itemTypeName)
            return QStringLiteral("%1 must be %2, not an array of %3")
                .arg(what, typeName(type, structure), value.type().name);
        const QList<SoapValue>& items = value.items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Items are counted from one in messages, so the second item of Lots is "Lots[2]". The
            // empty element name turns off the class test for struct items.
            if (auto problem = valueProblem(QStringLiteral("item %1 of %2").arg(i + 1).arg(what),
                    QStringLiteral("%1[%2]").arg(path).arg(i + 1), QString(), itemType, structure, items[i]))
                return problem;
        }
        return std::nullopt;
    }
    case WireType::Struct: {
        if (value.isNull())
            return std::nullopt;
        // The null test also guards the uses of structure below.
        if (value.kind() != SoapValue::Kind::Struct || !structure)
            return mistyped();
        // Typed by its class (xsi:type, or an independent element named by it), or not typed at all.
        const QString& sentClass = value.type().name;
        // A member Data of class TData passes as TData or, when the reader named it after its
        // element, as Data.
        if (sentClass != structure->name && !element.isEmpty() && sentClass != element)
            return mistyped();
        return layoutProblem(declaredIn(*structure), value.members(), path);
    }
    }
    return std::nullopt;
}

// The names of the sent parts (or members) against the declared ones, then each value's type.
// `returnedOnly` are the out parts, which the response alone carries.
std::optional<QString> layoutProblem(const QList<Declared>& declared, const QList<SoapMember>& sent,
    const QString& owner, const QStringList& returnedOnly)
{
    // Duplicates are refused first: with unique names, nothing missing and nothing extra, both
    // lists have the same length, and the indexing into declared further down relies on that.
    QSet<QString> seen;
    for (const SoapMember& part : sent) {
        if (seen.contains(part.name))
            return QStringLiteral("%1 is sent twice").arg(sentLabel(owner, part.name));
        seen.insert(part.name);
    }
    auto declaredAt = [&](const QString& name) -> qsizetype {
        for (qsizetype i = 0; i < declared.size(); ++i) {
            if (declared[i].name == name)
                return i;
        }
        return -1;
    };
    qsizetype firstMissing = -1;
    for (qsizetype i = 0; i < declared.size() && firstMissing < 0; ++i) {
        if (!seen.contains(declared[i].name))
            firstMissing = i;
    }
    qsizetype firstExtra = -1;
    for (qsizetype i = 0; i < sent.size() && firstExtra < 0; ++i) {
        if (declaredAt(sent[i].name) < 0)
            firstExtra = i;
    }
    // The same place in both lists points to a wrong name: with A, B, C declared and A, X, C sent,
    // both indexes are 1, so X is misnamed. With A, C sent, firstExtra stays -1 and B is reported
    // missing.
    if (firstMissing >= 0 && firstExtra == firstMissing)
        return QStringLiteral("%1 is misnamed: %2 is expected in its place")
            .arg(sentLabel(owner, sent[firstExtra].name), label(owner, declared[firstMissing]));
    if (firstMissing >= 0)
        return QStringLiteral("%1 is missing").arg(label(owner, declared[firstMissing]));
    // declared holds no out parts, so one that is sent shows up as extra; this test gives it a
    // more exact message than "not declared".
    if (firstExtra >= 0 && returnedOnly.contains(sent[firstExtra].name))
        return QStringLiteral("out part \"%1\" is sent in the request").arg(sent[firstExtra].name);
    if (firstExtra >= 0)
        return QStringLiteral("%1 is not declared").arg(sentLabel(owner, sent[firstExtra].name));
    // Both lists now hold the same names, so a difference can only be one of order: B, A sent for
    // A, B stops at index 0, with A expected first.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i].name != declared[i].name)
            return QStringLiteral("%1 is out of order: %2 comes first")
                .arg(sentLabel(owner, sent[i].name), label(owner, declared[i]));
    }
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const Declared& item = declared[i];
        const QString path = owner.isEmpty() ? item.name : owner + u'.' + item.name;
        if (auto problem
            = valueProblem(label(owner, item), path, item.name, item.type, item.structure, sent[i].value))
            return problem;
    }
    return std::nullopt;
}

} // namespace

// Starts at the top level with an empty owner, which makes the messages speak of parts and not of
// members.
std::optional<QString> requestProblem(const OperationSpec& operation, const QList<soap::SoapPart>& parts)
{
    QStringList returnedOnly;
    for (const PartSpec& part : operation.params) {
        if (!part.isSent())
            returnedOnly.append(part.name);
    }
    return layoutProblem(declaredIn(operation.params), parts, QString(), returnedOnly);
}

} // namespace fakeexchange
