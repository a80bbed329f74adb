#include "soap/SoapEnvelopeReader.h"

#include "soap/SoapError.h"
#include "soap/SoapTree.h"

#include "soap/XmlPullReader.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace soap {
namespace {

// Nesting deeper than this is not a SOAP message of ours; refusing it keeps the recursion bounded.
constexpr int maxDepth = 128;
// The deadline and the cancel flag are looked at once per this many elements.
constexpr qint64 checkEvery = 4096;

[[noreturn]] void unreadable(const QString& why, int httpStatus)
{
    throw SoapError(
        SoapError::Kind::Response, QStringLiteral("The response could not be read: ") + why, httpStatus);
}

QByteArrayView localPart(QByteArrayView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(':');
    return colon < 0 ? qualifiedName : qualifiedName.sliced(colon + 1);
}

bool sameLatin1Name(QByteArrayView name, QLatin1StringView wanted)
{
    return QLatin1StringView(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

// The tags the reading has made, at hand by their name and type so that each is made once: a small
// table of the last met in each slot, which costs the same however many names an answer has. Its size
// follows the answer's, since making and freeing a large table would cost a short answer more than
// reading it.
class TagCache {
public:
    explicit TagCache(qsizetype answerBytes)
        : m_slots(std::clamp<size_t>(std::bit_ceil(size_t(answerBytes) / 64), 16, 1024))
    {
    }

    quint32 tagOf(SoapTree& tree, QByteArrayView name, QByteArrayView type)
    {
        Slot& slot = m_slots[qHash(name, qHash(type, 0)) & (m_slots.size() - 1)];
        if (slot.made && slot.name == name && slot.type == type)
            return slot.tag;
        slot = { name.toByteArray(), type.toByteArray(),
            tree.addTag(QUtf8StringView(name), QUtf8StringView(type)), true };
        return slot.tag;
    }

private:
    struct Slot {
        QByteArray name;
        QByteArray type;
        quint32 tag = 0;
        bool made = false;
    };
    std::vector<Slot> m_slots;
};

class StreamReader {
    using Token = XmlPullReader::Token;

public:
    StreamReader(QByteArrayView xml, int httpStatus, const ReadLimits& limits)
        : m_httpStatus(httpStatus)
        , m_limits(limits)
        , m_reader(xml)
        , m_tags(xml.size())
    {
        m_tree->reserveFor(xml.size());
    }

    SoapMessage read()
    {
        if (!nextStart())
            unreadableXml();
        countElement();
        if (m_reader.name() != "Envelope") {
            // A document that is not even well-formed says so first.
            skipElement();
            while (!m_reader.atEnd())
                next();
            if (m_reader.hasError())
                unreadableXml();
            unreadable(QStringLiteral("it is not a SOAP envelope"), m_httpStatus);
        }
        bool haveBody = false;
        bool haveOperation = false;
        bool isFault = false;
        SoapMessage message;
        quint32 operation = 0;
        while (nextChildStart()) {
            countElement();
            if (haveBody || !sameLatin1Name(m_reader.name(), QLatin1StringView("Body"))) {
                skipElement();
                continue;
            }
            haveBody = true;
            while (nextChildStart()) {
                const bool hasId = m_reader.hasAttribute("id");
                if (!haveOperation && !hasId) {
                    haveOperation = true;
                    message.ns = QString::fromUtf8(m_reader.namespaceUri());
                    message.element = QString::fromUtf8(m_reader.name());
                    isFault = message.element == u"Fault";
                    operation = readElement(3);
                } else {
                    readElement(3);
                }
            }
        }
        // The rest of the document must be well-formed too.
        while (!m_reader.atEnd())
            next();
        if (m_reader.hasError())
            unreadableXml();
        if (!haveBody)
            unreadable(QStringLiteral("the envelope has no body"), m_httpStatus);
        if (!haveOperation)
            unreadable(QStringLiteral("the body is empty"), m_httpStatus);

        if (m_hasReferences) {
            sortIds();
            m_states.assign(m_tree->size(), State::New);
            resolve(operation, 0);
            m_states = {};
            m_ids = {};
        }
        message.operation = SoapValue::fromTree(std::move(m_tree), operation);
        if (isFault)
            raiseFault(message.operation);
        return message;
    }

private:
    Token next()
    {
        const Token token = m_reader.readNext();
        // SOAP messages carry no document type declaration; refusing it rules out entity tricks.
        if (token == Token::DocumentType)
            unreadable(QStringLiteral("a document type declaration is not allowed"), m_httpStatus);
        return token;
    }

    // Moves to the first start element of the document; false at its end or an error.
    bool nextStart()
    {
        while (!m_reader.atEnd()) {
            if (next() == Token::StartElement)
                return true;
        }
        return false;
    }

    // Inside an element: moves to its next child's start; false at the element's end.
    bool nextChildStart()
    {
        while (!m_reader.atEnd()) {
            switch (next()) {
            case Token::StartElement: return true;
            case Token::EndElement: return false;
            default: break;
            }
        }
        if (m_reader.hasError())
            unreadableXml();
        return false;
    }

    void skipElement()
    {
        int depth = 1;
        while (depth > 0 && !m_reader.atEnd()) {
            switch (next()) {
            case Token::StartElement:
                countElement();
                ++depth;
                break;
            case Token::EndElement: --depth; break;
            default: break;
            }
        }
        if (m_reader.hasError())
            unreadableXml();
    }

    void countElement()
    {
        ++m_elements;
        if (m_elements > m_limits.maxElements)
            unreadable(
                QStringLiteral("it has more than %1 elements").arg(m_limits.maxElements), m_httpStatus);
        if (m_elements % checkEvery != 0)
            return;
        if (m_limits.cancelled && m_limits.cancelled->load())
            throw SoapError(SoapError::Kind::Cancelled, QLatin1String(transportText::cancelled));
        if (m_limits.deadline.hasExpired())
            throw SoapError(SoapError::Kind::Timeout, QLatin1String(transportText::timeout));
    }

    // At a start element: reads it whole into the tree; returns its node.
    quint32 readElement(int depth)
    {
        countElement();
        if (depth > maxDepth)
            unreadable(QStringLiteral("elements nest too deeply"), m_httpStatus);

        QByteArrayView href;
        bool nil = false;
        bool array = false;
        QByteArrayView type;
        QByteArrayView itemType;
        const quint32 node = m_tree->addNode();
        for (const XmlPullReader::Attribute& attribute : m_reader.attributes()) {
            const QByteArrayView name = attribute.name;
            const QByteArrayView value = attribute.value;
            if (name == "id") {
                m_ids.push_back({ m_tree->addUtf8(QUtf8StringView(value)), node });
            } else if (name == "href") {
                href = value.trimmed();
            } else if (name == "nil") {
                nil = value.trimmed() == "true" || value.trimmed() == "1";
            } else if (name == "type" && attribute.namespaceUri.endsWith("XMLSchema-instance")) {
                type = localPart(value.trimmed());
                if (type == "Array")
                    array = true;
            } else if (name == "arrayType") {
                array = true;
                const QByteArrayView declared = value.trimmed();
                const qsizetype bracket = declared.indexOf('[');
                itemType = localPart(bracket < 0 ? declared : declared.first(bracket));
            }
        }
        // A struct without a type is named by its element; that tag is made at its end.
        const quint32 tag = m_tags.tagOf(*m_tree, m_reader.name(), array ? itemType : type);
        const bool reference = !href.isEmpty();
        m_hasReferences = m_hasReferences || reference;
        const quint32 hrefText = reference ? m_tree->addText(QUtf8StringView(href)) : SoapTree::emptyText;
        // The attributes' texts last until the next token: what is needed of them after is kept now.
        const bool stringType = type == "string";
        const bool typed = !type.isEmpty();
        // What a reference or nil element holds is not its value: dropped from these marks on.
        const size_t idsKept = m_ids.size();
        const qsizetype textsKept = m_tree->textMark();

        // A text is kept as it comes, and dropped if a child turns the element into a container.
        qsizetype text = -1;
        bool hasChildren = false;
        while (!m_reader.atEnd()) {
            const Token token = next();
            if (token == Token::StartElement) {
                if (text >= 0)
                    m_tree->dropText(text);
                text = -1;
                hasChildren = true;
                readElement(depth + 1);
            } else if (token == Token::EndElement) {
                break;
            } else if (token == Token::Characters && !hasChildren && !reference && !nil) {
                if (text < 0)
                    text = m_tree->beginText();
                m_tree->appendText(QUtf8StringView(m_reader.text()));
            }
        }
        if (m_reader.hasError())
            unreadableXml();

        using K = SoapTree::Kind;
        if (reference || nil) {
            m_tree->truncate(node + 1);
            m_ids.resize(idsKept);
            m_tree->dropText(textsKept);
        }
        if (reference) {
            m_tree->finish(node, K::Reference, hrefText, tag);
        } else if (nil) {
            m_tree->finish(node, stringType ? K::Scalar : K::Null, SoapTree::emptyText, tag);
        } else if (array) {
            if (text >= 0)
                m_tree->dropText(text);
            m_tree->finish(node, K::Array, m_tree->size(), tag);
        } else if (hasChildren) {
            // At the end element the reader still names this element.
            m_tree->finish(node, K::Struct, m_tree->size(),
                typed ? tag : m_tags.tagOf(*m_tree, m_reader.name(), m_reader.name()));
        } else {
            m_tree->finish(node, K::Scalar, text >= 0 ? m_tree->endText(text) : SoapTree::emptyText, tag);
        }
        return node;
    }

    // Ids sorted by their text, the first in the document first among equal ones.
    void sortIds()
    {
        std::stable_sort(m_ids.begin(), m_ids.end(),
            [this](const Id& a, const Id& b) { return m_tree->utf8At(a.text) < m_tree->utf8At(b.text); });
    }

    quint32 nodeOfId(QStringView id) const
    {
        // Compared as the sorting compared them: as UTF-8.
        const QByteArray utf8 = id.toUtf8();
        const QUtf8StringView wanted(utf8);
        const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), wanted,
            [this](const Id& a, QUtf8StringView b) { return m_tree->utf8At(a.text) < b; });
        if (found == m_ids.end() || m_tree->utf8At(found->text) != wanted)
            return SoapTree::emptyText;
        return found->node;
    }

    // Replaces every reference in the node's value by the node it refers to; a referenced element is
    // resolved once and shared by every reference to it.
    void resolve(quint32 node, int depth)
    {
        if (depth > maxDepth)
            unreadable(QStringLiteral("values nest too deeply"), m_httpStatus);
        State& state = m_states[node];
        if (state == State::Done)
            return;
        if (state == State::Resolving)
            unreadable(QStringLiteral("references form a cycle"), m_httpStatus);
        state = State::Resolving;
        if (m_tree->kind(node) == SoapTree::Kind::Reference) {
            const QStringView href = m_tree->text(node);
            const QStringView id = href.startsWith(u'#') ? href.mid(1) : href;
            const quint32 target = nodeOfId(id);
            if (target == SoapTree::emptyText)
                unreadable(
                    QStringLiteral("reference \"%1\" has no element").arg(href.left(64)), m_httpStatus);
            resolve(target, depth + 1);
            m_tree->setTarget(node, m_tree->target(target));
        } else if (m_tree->isContainer(node)) {
            m_tree->findChild(node, [&](quint32 child) {
                resolve(child, depth + 1);
                return false;
            });
        }
        m_states[node] = State::Done;
    }

    [[noreturn]] void raiseFault(const SoapValue& fault)
    {
        auto text = [&fault](QStringView name) {
            const SoapValue& member = fault.member(name);
            return member.kind() == SoapValue::Kind::Scalar ? member.text().trimmed() : QString();
        };
        QString detailClass;
        QString detailMessage;
        const SoapValue detail = fault.member(u"detail");
        const QList<SoapMember> details = detail.members();
        if (!details.isEmpty()) {
            const SoapMember& exception = details.first();
            detailClass
                = exception.value.type().name.isEmpty() ? exception.name : exception.value.type().name;
            if (exception.value.kind() == SoapValue::Kind::Struct)
                detailMessage = exception.value.member(u"message").toString();
        }
        const QString code = text(u"faultcode");
        QString faultText = text(u"faultstring");
        if (faultText.isEmpty())
            faultText = code;
        throw SoapError::fault(code, faultText, detailClass, detailMessage, m_httpStatus);
    }

    [[noreturn]] void unreadableXml() const
    {
        if (!m_reader.hasError())
            unreadable(QStringLiteral("Premature end of document."), m_httpStatus);
        unreadable(QStringLiteral("%1 (line %2, column %3)")
                       .arg(m_reader.errorString())
                       .arg(m_reader.lineNumber())
                       .arg(m_reader.columnNumber()),
            m_httpStatus);
    }

    // An element's id: its text in the tree's name pool, and its node.
    struct Id {
        quint32 text;
        quint32 node;
    };
    enum class State : quint8 { New, Resolving, Done };

    int m_httpStatus;
    ReadLimits m_limits;
    XmlPullReader m_reader;
    qint64 m_elements = 0;
    std::unique_ptr<SoapTree> m_tree = std::make_unique<SoapTree>();
    TagCache m_tags;
    bool m_hasReferences = false;
    std::vector<Id> m_ids;
    std::vector<State> m_states; // of every node, while references are resolved
};

} // namespace

QList<SoapPart> SoapMessage::parts() const
{
    return operation.members();
}

SoapValue SoapMessage::part(QStringView name) const
{
    return operation.member(name);
}

bool SoapMessage::hasPart(QStringView name) const
{
    return operation.findMember({ name }).has_value();
}

SoapValue SoapMessage::returnValue() const
{
    return operation.findMember({ u"return", u"result" }).value_or(SoapValue());
}

SoapMessage readEnvelope(QByteArrayView xml, int httpStatus, const ReadLimits& limits)
{
    StreamReader reader(xml, httpStatus, limits);
    return reader.read();
}

} // namespace soap
