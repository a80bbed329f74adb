#include "soap/SoapEnvelopeWriter.h"

#include "soap/SoapError.h"
#include "soap/XmlText.h"

#include <QHash>

#include <charconv>
#include <deque>
#include <iterator>

namespace soap {
namespace {

// An element or type name as written: the prefix of its namespace (none for an unqualified name)
// and its local name.
struct QualifiedName {
    QByteArray prefix;
    QStringView local;
};

// Writes straight into one buffer: a call's envelope is written on every call, so no part of it is
// built as a string of its own first.
class EnvelopeWriter {
public:
    EnvelopeWriter()
    {
        m_out.reserve(4096); // most envelopes fit; a larger one grows as a QByteArray does
        m_out.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"");
        m_out.append(envelopeNamespace);
        m_out.append("\" xmlns:SOAP-ENC=\"");
        m_out.append(encodingNamespace);
        m_out.append("\" xmlns:xsd=\"");
        m_out.append(xsdNamespace);
        m_out.append("\" xmlns:xsi=\"");
        m_out.append(xsiNamespace);
        m_out.append("\">\n");
    }

    void openBody(bool encoded)
    {
        m_out.append(" <SOAP-ENV:Body");
        if (encoded) {
            m_out.append(" SOAP-ENV:encodingStyle=\"");
            m_out.append(encodingNamespace);
            m_out.append('"');
        }
        m_out.append(">\n");
    }

    void writeOperation(const QString& ns, const QString& elementName, const QList<SoapPart>& parts)
    {
        const QualifiedName tag = qualified(ns, elementName);
        openTag(2, tag);
        m_out.append(">\n");
        for (const SoapPart& part : parts)
            writeValue(3, part.name, part.value, true);
        closeTag(2, tag);
        writePendingObjects();
    }

    void writeFault(
        const QString& code, const QString& text, const SoapType& detailClass, const QString& detailMessage)
    {
        m_out.append("  <SOAP-ENV:Fault>\n");
        writeSimple(3, "faultcode", code);
        writeSimple(3, "faultstring", text);
        if (!detailClass.name.isEmpty()) {
            m_out.append("   <detail>\n");
            const QualifiedName tag = qualified(detailClass.ns, detailClass.name);
            openTag(4, tag);
            m_out.append(" xsi:type=\"");
            appendName(tag);
            m_out.append("\">\n");
            writeValue(5, QStringLiteral("message"), SoapValue::fromString(detailMessage), true);
            closeTag(4, tag);
            m_out.append("   </detail>\n");
        }
        m_out.append("  </SOAP-ENV:Fault>\n");
    }

    QByteArray finish()
    {
        m_out.append(" </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n");
        return std::move(m_out);
    }

private:
    // The prefix of a namespace other than xsd: NS1, NS2… in order of first use. The declaration goes
    // on every element that uses the prefix, so each element stands on its own.
    QByteArray prefixOf(const QString& ns)
    {
        auto it = m_prefixes.find(ns);
        if (it == m_prefixes.end())
            it = m_prefixes.insert(ns, "NS" + QByteArray::number(m_prefixes.size() + 1));
        m_pendingDeclarations.append(it.key());
        return *it;
    }

    QualifiedName qualified(const QString& ns, QStringView name)
    {
        if (ns.isEmpty())
            return { QByteArray(), name };
        if (ns == QLatin1String(xsdNamespace))
            return { QByteArrayLiteral("xsd"), name };
        return { prefixOf(ns), name };
    }

    void appendName(const QualifiedName& name)
    {
        if (!name.prefix.isEmpty()) {
            m_out.append(name.prefix);
            m_out.append(':');
        }
        appendUtf8(m_out, name.local);
    }

    void appendNumber(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        m_out.append(digits, end - digits);
    }

    void indent(int depth) { m_out.append(depth, ' '); }

    // Writes "<tag" and the namespace declarations its name and attributes collected so far.
    void openTag(int depth, const QualifiedName& tag)
    {
        indent(depth);
        m_out.append('<');
        appendName(tag);
        for (const QString& ns : std::as_const(m_pendingDeclarations)) {
            m_out.append(" xmlns:");
            m_out.append(m_prefixes.value(ns));
            m_out.append("=\"");
            appendEscapedAttribute(m_out, ns);
            m_out.append('"');
        }
        m_pendingDeclarations.clear();
    }

    void closeTag(int depth, const QualifiedName& tag)
    {
        indent(depth);
        m_out.append("</");
        appendName(tag);
        m_out.append(">\n");
    }

    template<typename Name> void checkText(Name where, const QString& text)
    {
        if (!isXmlText(text))
            throw SoapError(SoapError::Kind::Request,
                QStringLiteral("The value of \"%1\" holds a character that XML cannot carry").arg(where));
    }

    void writeSimple(int depth, const char* tag, const QString& text)
    {
        checkText(QLatin1String(tag), text);
        indent(depth);
        m_out.append('<');
        m_out.append(tag);
        m_out.append('>');
        appendEscapedText(m_out, text);
        m_out.append("</");
        m_out.append(tag);
        m_out.append(">\n");
    }

    void writeValue(int depth, QStringView name, const SoapValue& value, bool typed)
    {
        const QualifiedName tag { QByteArray(), name };
        switch (value.kind()) {
        case SoapValue::Kind::Null:
            openTag(depth, tag);
            m_out.append(" xsi:nil=\"true\"/>\n");
            return;
        case SoapValue::Kind::Scalar: {
            checkText(name, value.text());
            // The type's namespace is declared on this element when it needs one.
            const QualifiedName type
                = typed ? qualified(value.type().ns, value.type().name) : QualifiedName();
            openTag(depth, tag);
            if (typed) {
                m_out.append(" xsi:type=\"");
                appendName(type);
                m_out.append('"');
            }
            m_out.append('>');
            appendEscapedText(m_out, value.text());
            m_out.append("</");
            appendName(tag);
            m_out.append(">\n");
            return;
        }
        case SoapValue::Kind::Struct:
            openTag(depth, tag);
            m_out.append(" href=\"#");
            appendNumber(enqueueObject(value));
            m_out.append("\"/>\n");
            return;
        case SoapValue::Kind::Array: {
            const QualifiedName itemType = qualified(value.type().ns, value.type().name);
            openTag(depth, tag);
            m_out.append(" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"");
            appendName(itemType);
            m_out.append('[');
            appendNumber(value.items().size());
            m_out.append("]\"");
            if (value.items().isEmpty()) {
                m_out.append("/>\n");
                return;
            }
            m_out.append(">\n");
            const bool itemsTyped = !value.type().isXsd();
            for (const SoapValue& item : value.items())
                writeValue(depth + 1, u"item", item, itemsTyped);
            closeTag(depth, tag);
            return;
        }
        }
    }

    int enqueueObject(const SoapValue& object)
    {
        m_objects.push_back(object);
        return ++m_lastId;
    }

    void writePendingObjects()
    {
        for (int id = 1; !m_objects.empty(); ++id) {
            const SoapValue object = m_objects.front();
            m_objects.pop_front();
            const QualifiedName tag = qualified(object.type().ns, object.type().name);
            openTag(2, tag);
            m_out.append(" id=\"");
            appendNumber(id);
            m_out.append("\" xsi:type=\"");
            appendName(tag);
            m_out.append("\">\n");
            for (const SoapMember& member : object.members())
                writeValue(3, member.name, member.value, true);
            closeTag(2, tag);
        }
    }

    QByteArray m_out;
    QHash<QString, QByteArray> m_prefixes;
    QStringList m_pendingDeclarations;
    std::deque<SoapValue> m_objects;
    int m_lastId = 0;
};

} // namespace

QString defaultInterfaceNamespace(const QString& unit, const QString& interfaceName)
{
    return QStringLiteral("urn:") + unit + u'-' + interfaceName;
}

QByteArray writeRequest(const SoapOperation& operation, const QList<SoapPart>& parts)
{
    EnvelopeWriter writer;
    writer.openBody(true);
    writer.writeOperation(operation.ns, operation.name, parts);
    return writer.finish();
}

QByteArray writeResponse(const SoapOperation& operation, const QList<SoapPart>& parts)
{
    EnvelopeWriter writer;
    writer.openBody(true);
    writer.writeOperation(operation.ns, operation.name + QStringLiteral("Response"), parts);
    return writer.finish();
}

QByteArray writeFault(const QString& faultCode, const QString& faultString, const SoapType& detailClass,
    const QString& detailMessage)
{
    EnvelopeWriter writer;
    writer.openBody(false);
    writer.writeFault(faultCode, faultString, detailClass, detailMessage);
    return writer.finish();
}

} // namespace soap
