#include "soap/SoapEnvelopeWriter.h"

#include "soap/SoapError.h"
#include "soap/XmlText.h"

#include <QHash>

#include <array>
#include <charconv>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>

namespace soap {
namespace {

// An element or type name as written: the prefix of its namespace (none for an unqualified name)
// and its local name.
struct QualifiedName {
    std::string prefix;
    QStringView local;
};

// Writes straight into one buffer: a call's envelope is written on every call, so no part of it is
// built as a string of its own first. The buffer is a std::string, whose appends of a few bytes at a
// time (most of an envelope) are inline; the envelope is copied into a QByteArray once, at its end.
class EnvelopeWriter {
public:
    EnvelopeWriter()
    {
        m_out.reserve(4096); // most envelopes fit; a larger one grows as a std::string does
        m_out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
        m_out += envelopeNamespace;
        m_out += "\" xmlns:SOAP-ENC=\"";
        m_out += encodingNamespace;
        m_out += "\" xmlns:xsd=\"";
        m_out += xsdNamespace;
        m_out += "\" xmlns:xsi=\"";
        m_out += xsiNamespace;
        m_out += "\">\n";
    }

    void openBody(bool encoded)
    {
        m_out += " <SOAP-ENV:Body";
        if (encoded) {
            m_out += " SOAP-ENV:encodingStyle=\"";
            m_out += encodingNamespace;
            m_out += '"';
        }
        m_out += ">\n";
    }

    void writeOperation(const QString& ns, const QString& elementName, const QList<SoapPart>& parts)
    {
        const QualifiedName tag = qualified(ns, elementName);
        openTag(2, tag);
        m_out += ">\n";
        for (const SoapPart& part : parts)
            writeValue(3, part.name, part.value, true);
        closeTag(2, tag);
        writePendingObjects();
    }

    void writeFault(
        const QString& code, const QString& text, const SoapType& detailClass, const QString& detailMessage)
    {
        m_out += "  <SOAP-ENV:Fault>\n";
        writeSimple(3, "faultcode", code);
        writeSimple(3, "faultstring", text);
        if (!detailClass.name.isEmpty()) {
            m_out += "   <detail>\n";
            const QualifiedName tag = qualified(detailClass.ns, detailClass.name);
            openTag(4, tag);
            m_out += " xsi:type=\"";
            appendName(tag);
            m_out += "\">\n";
            writeValue(5, QStringLiteral("message"), SoapValue::fromString(detailMessage), true);
            closeTag(4, tag);
            m_out += "   </detail>\n";
        }
        m_out += "  </SOAP-ENV:Fault>\n";
    }

    QByteArray finish()
    {
        m_out += " </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
        return QByteArray(m_out.data(), qsizetype(m_out.size()));
    }

private:
    // The prefix of a namespace other than xsd: NS1, NS2… in order of first use. The declaration goes
    // on every element that uses the prefix, so each element stands on its own.
    std::string prefixOf(const QString& ns)
    {
        auto it = m_prefixes.find(ns);
        if (it == m_prefixes.end())
            it = m_prefixes.insert(ns, "NS" + std::to_string(m_prefixes.size() + 1));
        m_pendingDeclarations.append(it.key());
        return *it;
    }

    QualifiedName qualified(const QString& ns, QStringView name)
    {
        if (ns.isEmpty())
            return { std::string(), name };
        if (ns == QLatin1String(xsdNamespace))
            return { std::string("xsd"), name };
        return { prefixOf(ns), name };
    }

    void appendName(const QualifiedName& name)
    {
        if (!name.prefix.empty()) {
            m_out += name.prefix;
            m_out += ':';
        }
        appendUtf8(m_out, name.local);
    }

    void appendNumber(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        m_out.append(digits, size_t(end - digits));
    }

    void indent(int depth) { m_out.append(size_t(depth), ' '); }

    // Writes "<tag" and the namespace declarations its name and attributes collected so far.
    void openTag(int depth, const QualifiedName& tag)
    {
        indent(depth);
        m_out += '<';
        appendName(tag);
        for (const QString& ns : std::as_const(m_pendingDeclarations)) {
            m_out += " xmlns:";
            m_out += m_prefixes.value(ns);
            m_out += "=\"";
            appendEscapedAttribute(m_out, ns);
            m_out += '"';
        }
        m_pendingDeclarations.clear();
    }

    void closeTag(int depth, const QualifiedName& tag)
    {
        indent(depth);
        m_out += "</";
        appendName(tag);
        m_out += ">\n";
    }

    template<typename Name> void checkText(Name where, const QString& text)
    {
        if (!isXmlText(text))
            throw SoapError(SoapError::Kind::Request,
                QStringLiteral("The value of \"%1\" holds a character that XML cannot carry").arg(where));
    }

    // An element's text; checked and escaped unless it is plain.
    template<typename Name> void appendText(Name where, const QString& text)
    {
        if (appendPlainText(m_out, text))
            return;
        checkText(where, text);
        appendEscapedText(m_out, text);
    }

    void writeSimple(int depth, const char* tag, const QString& text)
    {
        indent(depth);
        m_out += '<';
        m_out += tag;
        m_out += '>';
        appendText(QLatin1String(tag), text);
        m_out += "</";
        m_out += tag;
        m_out += ">\n";
    }

    void writeScalar(int depth, QStringView name, const QString& text, const SoapType& valueType, bool typed)
    {
        const QualifiedName tag { std::string(), name };
        // The type's namespace is declared on this element when it needs one.
        const QualifiedName type = typed ? qualified(valueType.ns, valueType.name) : QualifiedName();
        openTag(depth, tag);
        if (typed) {
            m_out += " xsi:type=\"";
            appendName(type);
            m_out += '"';
        }
        m_out += '>';
        appendText(name, text);
        m_out += "</";
        appendName(tag);
        m_out += ">\n";
    }

    // Texts as items without a type, as writeScalar writes each: the same element every time, whose
    // tags are made once (a lot's rows are hundreds of items). An empty or short plain item, most of
    // a lot's, is put together beside the tags and goes in one piece.
    void writeUntypedItems(int depth, const QStringList& texts)
    {
        std::string open(size_t(depth), ' ');
        open += "<item>";
        constexpr std::string_view close = "</item>\n";
        std::array<char, 96> item {};
        // Negative past any depth an envelope reaches: every item goes the long way.
        const qsizetype room = qsizetype(item.size()) - qsizetype(open.size() + close.size());
        char* const textStart = room >= 0 ? std::copy(open.begin(), open.end(), item.begin()) : item.data();
        for (const QString& text : texts) {
            if (text.size() <= room && copyPlainText(text, textStart)) {
                const char* end = std::copy(close.begin(), close.end(), textStart + text.size());
                m_out.append(item.data(), size_t(end - item.data()));
                continue;
            }
            m_out += open;
            appendText(u"item", text);
            m_out += close;
        }
    }

    void writeValue(int depth, QStringView name, const SoapValue& value, bool typed)
    {
        const QualifiedName tag { std::string(), name };
        switch (value.kind()) {
        case SoapValue::Kind::Null:
            openTag(depth, tag);
            m_out += " xsi:nil=\"true\"/>\n";
            return;
        case SoapValue::Kind::Scalar: writeScalar(depth, name, value.text(), value.type(), typed); return;
        case SoapValue::Kind::Struct:
            openTag(depth, tag);
            m_out += " href=\"#";
            appendNumber(enqueueObject(value));
            m_out += "\"/>\n";
            return;
        case SoapValue::Kind::Array: {
            const SoapType type = value.type();
            const QStringList* texts = value.itemTexts();
            const QList<SoapValue> items = texts ? QList<SoapValue>() : value.items();
            const qsizetype count = texts ? texts->size() : items.size();
            const QualifiedName itemType = qualified(type.ns, type.name);
            openTag(depth, tag);
            m_out += " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"";
            appendName(itemType);
            m_out += '[';
            appendNumber(count);
            m_out += "]\"";
            if (count == 0) {
                m_out += "/>\n";
                return;
            }
            m_out += ">\n";
            const bool itemsTyped = !type.isXsd();
            if (texts && !itemsTyped) {
                writeUntypedItems(depth + 1, *texts);
            } else if (texts) {
                for (const QString& text : *texts)
                    writeScalar(depth + 1, u"item", text, type, true);
            }
            for (const SoapValue& item : items)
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
            m_out += " id=\"";
            appendNumber(id);
            m_out += "\" xsi:type=\"";
            appendName(tag);
            m_out += "\">\n";
            for (const SoapMember& member : object.members())
                writeValue(3, member.name, member.value, true);
            closeTag(2, tag);
        }
    }

    std::string m_out;
    QHash<QString, std::string> m_prefixes;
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
