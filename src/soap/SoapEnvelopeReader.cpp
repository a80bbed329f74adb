#include "soap/SoapEnvelopeReader.h"

#include "soap/SoapError.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace soap {
namespace {

// Nesting deeper than this is not a SOAP message of ours; refusing it keeps the recursion bounded.
constexpr int maxDepth = 128;

[[noreturn]] void unreadable(const QString& why, int httpStatus)
{
    throw SoapError(
        SoapError::Kind::Response, QStringLiteral("The response could not be read: ") + why, httpStatus);
}

QString localPart(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return (colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1)).toString();
}

struct Node {
    QString local;
    QString ns;
    QString text;
    QString id;
    QString href;
    QString type; // local name of xsi:type
    QString itemType; // local name of the SOAP-ENC:arrayType item type
    bool nil = false;
    bool array = false;
    std::vector<int> children;
};

class Document {
public:
    Document(QByteArrayView xml, int httpStatus)
        : m_httpStatus(httpStatus)
    {
        parse(xml);
    }

    const Node& node(int i) const { return m_nodes[size_t(i)]; }

    int child(int parent, QLatin1String local) const
    {
        for (int c : node(parent).children) {
            if (node(c).local.compare(local, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    }

    // The element a node stands for: the multi-reference element its href names, or itself.
    int target(int i, int depth = 0) const
    {
        const Node& n = node(i);
        if (n.href.isEmpty())
            return i;
        if (depth > maxDepth)
            unreadable(QStringLiteral("references nest too deeply"), m_httpStatus);
        const QString id = n.href.startsWith(u'#') ? n.href.mid(1) : n.href;
        const auto it = m_ids.constFind(id);
        if (it == m_ids.constEnd())
            unreadable(QStringLiteral("reference \"%1\" has no element").arg(n.href.left(64)), m_httpStatus);
        return target(*it, depth + 1);
    }

    SoapValue value(int i, int depth = 0)
    {
        if (depth > maxDepth)
            unreadable(QStringLiteral("values nest too deeply"), m_httpStatus);
        const int t = target(i);
        if (t != i)
            return shared(t, depth);
        const Node& n = node(i);
        if (n.nil)
            return {};
        if (n.array) {
            QList<SoapValue> items;
            items.reserve(qsizetype(n.children.size()));
            for (int c : n.children)
                items.append(value(c, depth + 1));
            return SoapValue::array(items, SoapType { {}, n.itemType });
        }
        if (!n.children.empty()) {
            QList<SoapMember> members;
            members.reserve(qsizetype(n.children.size()));
            for (int c : n.children)
                members.append({ node(c).local, value(c, depth + 1) });
            return SoapValue::object(SoapType { {}, n.type.isEmpty() ? n.local : n.type }, members);
        }
        return SoapValue::scalar(n.text, SoapType { {}, n.type });
    }

    int root() const { return m_nodes.empty() ? -1 : 0; }

private:
    // A multi-referenced element is read once and shared by every reference to it.
    SoapValue shared(int i, int depth)
    {
        const auto cached = m_resolved.constFind(i);
        if (cached != m_resolved.constEnd())
            return *cached;
        if (m_resolving.contains(i))
            unreadable(QStringLiteral("references form a cycle"), m_httpStatus);
        m_resolving.insert(i);
        const SoapValue result = value(i, depth + 1);
        m_resolving.remove(i);
        m_resolved.insert(i, result);
        return result;
    }

    void parse(QByteArrayView xml)
    {
        const QByteArray bytes = QByteArray::fromRawData(xml.data(), xml.size());
        QXmlStreamReader reader(bytes);
        std::vector<int> open;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (open.size() >= size_t(maxDepth))
                    unreadable(QStringLiteral("elements nest too deeply"), m_httpStatus);
                const int index = int(m_nodes.size());
                m_nodes.push_back(startNode(reader));
                if (open.empty()) {
                    if (index != 0)
                        unreadable(QStringLiteral("more than one root element"), m_httpStatus);
                } else {
                    m_nodes[size_t(open.back())].children.push_back(index);
                }
                open.push_back(index);
                break;
            }
            case QXmlStreamReader::EndElement: open.pop_back(); break;
            case QXmlStreamReader::Characters:
                if (!open.empty())
                    m_nodes[size_t(open.back())].text.append(reader.text());
                break;
            case QXmlStreamReader::DTD:
                // SOAP messages carry no document type declaration; refusing it rules out entity tricks.
                unreadable(QStringLiteral("a document type declaration is not allowed"), m_httpStatus);
            case QXmlStreamReader::EntityReference:
                unreadable(QStringLiteral("unknown entity \"%1\"").arg(reader.name()), m_httpStatus);
            default: break;
            }
        }
        if (reader.hasError())
            unreadable(QStringLiteral("%1 (line %2, column %3)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber()),
                m_httpStatus);
    }

    Node startNode(const QXmlStreamReader& reader)
    {
        Node n;
        n.local = reader.name().toString();
        n.ns = reader.namespaceUri().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            const QStringView name = attribute.name();
            const QStringView value = attribute.value();
            if (name == u"id") {
                n.id = value.toString();
                if (!m_ids.contains(n.id))
                    m_ids.insert(n.id, int(m_nodes.size()));
            } else if (name == u"href") {
                n.href = value.trimmed().toString();
            } else if (name == u"nil") {
                n.nil = value.trimmed() == u"true" || value.trimmed() == u"1";
            } else if (name == u"type" && attribute.namespaceUri().endsWith(u"XMLSchema-instance")) {
                n.type = localPart(value.trimmed());
                if (n.type == u"Array")
                    n.array = true;
            } else if (name == u"arrayType") {
                n.array = true;
                const QStringView itemType = value.trimmed();
                n.itemType = localPart(itemType.left(itemType.indexOf(u'[')));
            }
        }
        return n;
    }

    int m_httpStatus;
    std::vector<Node> m_nodes;
    QHash<QString, int> m_ids;
    QHash<int, SoapValue> m_resolved;
    QSet<int> m_resolving;
};

[[noreturn]] void raiseFault(Document& doc, int fault, int httpStatus)
{
    auto childText = [&](QLatin1String name) {
        const int c = doc.child(fault, name);
        return c < 0 ? QString() : doc.node(doc.target(c)).text.trimmed();
    };
    QString detailClass;
    QString detailMessage;
    const int detail = doc.child(fault, QLatin1String("detail"));
    if (detail >= 0 && !doc.node(detail).children.empty()) {
        const int first = doc.node(detail).children.front();
        const Node& exception = doc.node(doc.target(first));
        detailClass = exception.type.isEmpty() ? exception.local : exception.type;
        detailMessage = doc.value(first).member(u"message").toString();
    }
    const QString code = childText(QLatin1String("faultcode"));
    QString text = childText(QLatin1String("faultstring"));
    if (text.isEmpty())
        text = code;
    throw SoapError::fault(code, text, detailClass, detailMessage, httpStatus);
}

} // namespace

const SoapValue& SoapMessage::part(QStringView name) const
{
    static const SoapValue none;
    for (const SoapPart& p : parts) {
        if (name.compare(p.name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return none;
}

const SoapValue& SoapMessage::returnValue() const
{
    static const SoapValue none;
    for (const SoapPart& p : parts) {
        if (p.name.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0
            || p.name.compare(QLatin1String("result"), Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return none;
}

SoapMessage readEnvelope(QByteArrayView xml, int httpStatus)
{
    Document doc(xml, httpStatus);
    const int envelope = doc.root();
    if (doc.node(envelope).local != u"Envelope")
        unreadable(QStringLiteral("it is not a SOAP envelope"), httpStatus);
    const int body = doc.child(envelope, QLatin1String("Body"));
    if (body < 0)
        unreadable(QStringLiteral("the envelope has no body"), httpStatus);

    int operation = -1;
    for (int c : doc.node(body).children) {
        if (doc.node(c).id.isEmpty()) {
            operation = c;
            break;
        }
    }
    if (operation < 0)
        unreadable(QStringLiteral("the body is empty"), httpStatus);
    if (doc.node(operation).local == u"Fault")
        raiseFault(doc, operation, httpStatus);

    SoapMessage message;
    message.ns = doc.node(operation).ns;
    message.element = doc.node(operation).local;
    const std::vector<int> children = doc.node(operation).children;
    message.parts.reserve(qsizetype(children.size()));
    for (int c : children)
        message.parts.append({ doc.node(c).local, doc.value(c) });
    return message;
}

} // namespace soap
