#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace soap {

inline constexpr char xsdNamespace[] = "http://www.w3.org/2001/XMLSchema";

// A type on the wire: an XML schema type ("int", "string"… in xsdNamespace) or a remotable class
// registered in its own namespace ("TAuthorisationData" in "urn:LoginClasses"). Types read from a
// response keep only their local name: the reader matches by local name.
struct SoapType {
    QString ns;
    QString name;

    static SoapType xsd(const QString& name) { return { QString::fromLatin1(xsdNamespace), name }; }
    bool isXsd() const { return ns == QLatin1String(xsdNamespace); }
};

struct SoapMember;

// One SOAP-encoded value: nothing (xsi:nil or absent), a scalar kept as its lexical text, an array
// or a struct (a remotable object, written as a multi-reference element). Values are immutable and
// cheap to copy; a multi-referenced object read from a response is shared, not copied.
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
    // An array whose items are all scalars of one type, kept as their texts alone: the compact form
    // the reader uses for long lists. It behaves as array(); items() makes the item values once.
    static SoapValue scalarArray(
        const QStringList& texts, const SoapType& scalarType, const SoapType& itemType);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    // The very same value (not a copy with equal contents).
    bool isSameAs(const SoapValue& other) const { return m_data == other.m_data; }
    // Scalars: the xsd type; arrays: the item type; structs: the class.
    const SoapType& type() const;
    const QString& text() const;
    // Whether this is an array in the compact form of scalarArray() (its items are all scalars).
    bool isCompactArray() const;
    // Not thread-safe for a compact array (see scalarArray) until it has been called once.
    const QList<SoapValue>& items() const;
    const QList<SoapMember>& members() const;
    // The member of that name, compared without regard to case; Null when absent or not a struct.
    const SoapValue& member(QStringView name) const;

    // Conversions for reading a response. Null reads as the type's empty value (as an absent element
    // does); text that is not of the type raises SoapError (Response).
    QString toString() const;
    qint32 toInt() const;
    double toDouble() const;
    bool toBool() const;
    QStringList toStringList() const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

struct SoapMember {
    QString name;
    SoapValue value;
};

// A named part of an operation's request or response, in declared order.
using SoapPart = SoapMember;

} // namespace soap
