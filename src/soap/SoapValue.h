#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>

namespace soap {

inline constexpr char xsdNamespace[] = "http://www.w3.org/2001/XMLSchema";

// A type on the wire: an XML schema type ("int", "string"… in xsdNamespace) or a remotable class
// registered in its own namespace ("TAuthorisationData" in "urn:LoginClasses"). Types read from a
// response keep only their local name: the reader matches by local name.
struct SoapType {
    QString ns;
    QString name;

    // Every xsd type shares one namespace string: a request makes one for each value it carries.
    static SoapType xsd(const QString& name);
    bool isXsd() const { return ns == QLatin1String(xsdNamespace); }
};

struct SoapMember;
class SoapTree;

// One SOAP-encoded value: nothing (xsi:nil or absent), a scalar kept as its lexical text, an array
// or a struct (a remotable object, written as a multi-reference element). Values are immutable, cheap
// to copy and safe to read from any thread. A value read from an answer is a node of the answer's
// SoapTree, which all its values share (a multi-referenced object is shared, not copied); items(),
// members() and text() make their results from it when asked.
class SoapValue {
public:
    enum class Kind { Null, Scalar, Array, Struct };

    SoapValue(); // Null

    static SoapValue fromString(const QString& text);
    static SoapValue fromInt(qint32 value);
    static SoapValue fromDouble(double value);
    static SoapValue fromBool(bool value);
    static SoapValue scalar(const QString& text, const SoapType& type);
    static SoapValue fromStringList(const QStringList& items);
    static SoapValue array(const QList<SoapValue>& items, const SoapType& itemType);
    static SoapValue object(const SoapType& type, const QList<SoapMember>& members);
    // The value of a node of a tree read from an answer (references resolved).
    static SoapValue fromTree(std::unique_ptr<const SoapTree> tree, quint32 node);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    // The very same value (not a copy with equal contents).
    bool isSameAs(const SoapValue& other) const { return m_data == other.m_data && m_node == other.m_node; }
    // Scalars: the xsd type; arrays: the item type; structs: the class.
    SoapType type() const;
    QString text() const;
    // An array's items; empty for anything else.
    QList<SoapValue> items() const;
    // The texts of an array built by fromStringList (its items, every one a string); none for any
    // other value. A writer takes them as they are instead of a value per item.
    const QStringList* itemTexts() const;
    // A struct's members; empty for anything else.
    QList<SoapMember> members() const;
    // The first member named one of the names, compared without regard to case; none when absent or
    // not a struct.
    std::optional<SoapValue> findMember(std::initializer_list<QStringView> names) const;
    // The member of that name, compared without regard to case; Null when absent or not a struct.
    SoapValue member(QStringView name) const { return findMember({ name }).value_or(SoapValue()); }

    // Conversions for reading a response. Null reads as the type's empty value (as an absent element
    // does); text that is not of the type raises SoapError (Response).
    QString toString() const;
    qint32 toInt() const;
    double toDouble() const;
    bool toBool() const;
    QStringList toStringList() const;

private:
    struct Data;
    SoapValue(std::shared_ptr<const Data> tree, quint32 node);
    // The tree of an answer read, whose node m_node this value is; none for a value built here.
    const SoapTree* tree() const;

    std::shared_ptr<const Data> m_data;
    quint32 m_node = 0;
};

struct SoapMember {
    QString name;
    SoapValue value;
};

// A named part of an operation's request or response, in declared order.
using SoapPart = SoapMember;

} // namespace soap
