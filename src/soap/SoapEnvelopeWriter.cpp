#include "soap/SoapEnvelopeWriter.h"

#include "soap/SoapError.h"
#include "soap/XmlText.h"

#include <QHash>

#include <deque>

namespace soap {
namespace {

class EnvelopeWriter {
public:
    EnvelopeWriter()
    {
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
        const QByteArray tag = qualified(ns, elementName);
        openTag(2, tag);
        m_out.append('>');
        m_out.append('\n');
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
            const QByteArray tag = qualified(detailClass.ns, detailClass.name);
            openTag(4, tag);
            m_out.append(" xsi:type=\"");
            m_out.append(tag);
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

    QByteArray qualified(const QString& ns, const QString& name)
    {
        if (ns.isEmpty())
            return name.toUtf8();
        if (ns == QLatin1String(xsdNamespace))
            return "xsd:" + name.toUtf8();
        return prefixOf(ns) + ':' + name.toUtf8();
    }

    void indent(int depth) { m_out.append(QByteArray(depth, ' ')); }

    // Writes "<tag" and the namespace declarations its name and attributes collected so far.
    void openTag(int depth, const QByteArray& tag)
    {
        indent(depth);
        m_out.append('<');
        m_out.append(tag);
        for (const QString& ns : std::as_const(m_pendingDeclarations)) {
            m_out.append(" xmlns:");
            m_out.append(m_prefixes.value(ns));
            m_out.append("=\"");
            appendEscapedAttribute(m_out, ns);
            m_out.append('"');
        }
        m_pendingDeclarations.clear();
    }

    void closeTag(int depth, const QByteArray& tag)
    {
        indent(depth);
        m_out.append("</");
        m_out.append(tag);
        m_out.append(">\n");
    }

    void checkText(const QString& where, const QString& text)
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

    void writeValue(int depth, const QString& name, const SoapValue& value, bool typed)
    {
        const QByteArray tag = name.toUtf8();
        switch (value.kind()) {
        case SoapValue::Kind::Null:
            indent(depth);
            m_out.append('<' + tag + " xsi:nil=\"true\"/>\n");
            return;
        case SoapValue::Kind::Scalar: {
            checkText(name, value.text());
            const QByteArray type = typed ? qualified(value.type().ns, value.type().name) : QByteArray();
            openTag(depth, tag);
            if (typed)
                m_out.append(" xsi:type=\"" + type + '"');
            m_out.append('>');
            appendEscapedText(m_out, value.text());
            m_out.append("</" + tag + ">\n");
            return;
        }
        case SoapValue::Kind::Struct:
            indent(depth);
            m_out.append('<' + tag + " href=\"#" + QByteArray::number(enqueueObject(value)) + "\"/>\n");
            return;
        case SoapValue::Kind::Array: {
            const QByteArray itemType = qualified(value.type().ns, value.type().name);
            openTag(depth, tag);
            m_out.append(" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"" + itemType + '['
                + QByteArray::number(value.items().size()) + "]\"");
            if (value.items().isEmpty()) {
                m_out.append("/>\n");
                return;
            }
            m_out.append(">\n");
            const QString itemName = QStringLiteral("item");
            for (const SoapValue& item : value.items())
                writeValue(depth + 1, itemName, item, !value.type().isXsd());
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
            const QByteArray tag = qualified(object.type().ns, object.type().name);
            openTag(2, tag);
            m_out.append(" id=\"" + QByteArray::number(id) + "\" xsi:type=\"" + tag + "\">\n");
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
