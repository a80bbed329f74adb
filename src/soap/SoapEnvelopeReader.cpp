#include "soap/SoapEnvelopeReader.h"

#include "soap/SoapError.h"
#include "soap/SoapTree.h"

#include <QBuffer>
#include <QXmlStreamReader>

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

QStringView localPart(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// Line and column (both from 1, the column in characters) of the first byte that is not UTF-8.
bool firstInvalidUtf8(QByteArrayView bytes, qint64& line, qint64& column)
{
    line = 1;
    column = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return true;
        if (i + length > n)
            return true;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return true;
        }
        if ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] > 0x9F) || (c == 0xF0 && p[i + 1] < 0x90)
            || (c == 0xF4 && p[i + 1] > 0x8F))
            return true; // overlong, surrogate or beyond U+10FFFF
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += length;
    }
    return false;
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

    quint32 tagOf(SoapTree& tree, QStringView name, QStringView type)
    {
        Slot& slot = m_slots[qHash(name, qHash(type, 0)) & (m_slots.size() - 1)];
        if (slot.made && slot.name == name && slot.type == type)
            return slot.tag;
        slot = { name.toString(), type.toString(), tree.addTag(name, type), true };
        return slot.tag;
    }

private:
    struct Slot {
        QString name;
        QString type;
        quint32 tag = 0;
        bool made = false;
    };
    std::vector<Slot> m_slots;
};

// The XML reader of this thread, kept from one answer to the next: making and freeing one costs as
// much as reading a short answer. It is lent to one reading at a time and kept again only after it
// read a whole document without an error, when every element it opened is closed: clear() does not
// undo the namespace declarations of elements a stopped reading left open, so after any other
// reading the reader is dropped and the next reading makes a new one. clear() also forgets the
// device, which the reading owns.
class LentXmlReader {
public:
    LentXmlReader()
        : m_reader(kept ? std::move(kept) : std::make_unique<QXmlStreamReader>())
    {
    }
    ~LentXmlReader()
    {
        if (!m_wholeDocumentRead)
            return;
        m_reader->clear();
        kept = std::move(m_reader);
    }
    LentXmlReader(const LentXmlReader&) = delete;
    LentXmlReader& operator=(const LentXmlReader&) = delete;

    QXmlStreamReader& reader() const { return *m_reader; }
    void wholeDocumentRead() { m_wholeDocumentRead = true; }

private:
    static thread_local std::unique_ptr<QXmlStreamReader> kept;
    std::unique_ptr<QXmlStreamReader> m_reader;
    bool m_wholeDocumentRead = false;
};

thread_local std::unique_ptr<QXmlStreamReader> LentXmlReader::kept;

class StreamReader {
public:
    StreamReader(QByteArrayView xml, int httpStatus, const ReadLimits& limits)
        : m_bytes(xml)
        , m_httpStatus(httpStatus)
        , m_limits(limits)
        , m_reader(m_lent.reader())
        , m_tags(xml.size())
    {
        // Read through a device, in blocks: the reader never holds the whole answer decoded.
        m_raw = QByteArray::fromRawData(xml.data(), xml.size());
        m_device.setData(m_raw);
        m_device.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_device);
        m_tree->reserveFor(xml.size());
    }

    SoapMessage read()
    {
        if (!nextStart())
            unreadableXml();
        countElement();
        if (m_reader.name() != u"Envelope") {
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
            if (haveBody || m_reader.name().compare(u"Body", Qt::CaseInsensitive) != 0) {
                skipElement();
                continue;
            }
            haveBody = true;
            while (nextChildStart()) {
                const bool hasId = m_reader.attributes().hasAttribute(QLatin1String("id"));
                if (!haveOperation && !hasId) {
                    haveOperation = true;
                    message.ns = m_reader.namespaceUri().toString();
                    message.element = m_reader.name().toString();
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
        m_lent.wholeDocumentRead();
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
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            // SOAP messages carry no document type declaration; refusing it rules out entity tricks.
            unreadable(QStringLiteral("a document type declaration is not allowed"), m_httpStatus);
        case QXmlStreamReader::EntityReference:
            unreadable(QStringLiteral("unknown entity \"%1\"").arg(m_reader.name()), m_httpStatus);
        default: break;
        }
        return token;
    }

    // Moves to the first start element of the document; false at its end or an error.
    bool nextStart()
    {
        while (!m_reader.atEnd()) {
            if (next() == QXmlStreamReader::StartElement)
                return true;
        }
        return false;
    }

    // Inside an element: moves to its next child's start; false at the element's end.
    bool nextChildStart()
    {
        while (!m_reader.atEnd()) {
            switch (next()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: return false;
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
            case QXmlStreamReader::StartElement:
                countElement();
                ++depth;
                break;
            case QXmlStreamReader::EndElement: --depth; break;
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

        QStringView href;
        bool nil = false;
        bool array = false;
        QStringView type;
        QStringView itemType;
        const quint32 node = m_tree->addNode();
        const QXmlStreamAttributes attributes = m_reader.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QStringView name = attribute.name();
            const QStringView value = attribute.value();
            if (name == u"id") {
                m_ids.push_back({ m_tree->addUtf8(value), node });
            } else if (name == u"href") {
                href = value.trimmed();
            } else if (name == u"nil") {
                nil = value.trimmed() == u"true" || value.trimmed() == u"1";
            } else if (name == u"type" && attribute.namespaceUri().endsWith(u"XMLSchema-instance")) {
                type = localPart(value.trimmed());
                if (type == u"Array")
                    array = true;
            } else if (name == u"arrayType") {
                array = true;
                const QStringView declared = value.trimmed();
                itemType = localPart(declared.left(declared.indexOf(u'[')));
            }
        }
        // A struct without a type is named by its element; that tag is made at its end.
        const quint32 tag = m_tags.tagOf(*m_tree, m_reader.name(), array ? itemType : type);
        const bool reference = !href.isEmpty();
        m_hasReferences = m_hasReferences || reference;
        const quint32 hrefText = reference ? m_tree->addText(href) : SoapTree::emptyText;
        // What a reference or nil element holds is not its value: dropped from these marks on.
        const size_t idsKept = m_ids.size();
        const qsizetype textsKept = m_tree->textMark();

        // A text is kept as it comes, and dropped if a child turns the element into a container.
        qsizetype text = -1;
        bool hasChildren = false;
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement) {
                if (text >= 0)
                    m_tree->dropText(text);
                text = -1;
                hasChildren = true;
                readElement(depth + 1);
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::Characters && !hasChildren && !reference && !nil) {
                if (text < 0)
                    text = m_tree->beginText();
                m_tree->appendText(m_reader.text());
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
            m_tree->finish(node, type == u"string" ? K::Scalar : K::Null, SoapTree::emptyText, tag);
        } else if (array) {
            if (text >= 0)
                m_tree->dropText(text);
            m_tree->finish(node, K::Array, m_tree->size(), tag);
        } else if (hasChildren) {
            // At the end element the reader still names this element.
            m_tree->finish(node, K::Struct, m_tree->size(),
                type.isEmpty() ? m_tags.tagOf(*m_tree, m_reader.name(), m_reader.name()) : tag);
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
        qint64 line = m_reader.lineNumber();
        qint64 column = m_reader.columnNumber();
        QString why = m_reader.errorString();
        if (!m_reader.hasError())
            why = QStringLiteral("Premature end of document.");
        // The decoder reports bad bytes where its block ends; name the byte itself.
        qint64 badLine = 0;
        qint64 badColumn = 0;
        if (why.contains(QLatin1String("incorrectly encoded"))
            && firstInvalidUtf8(m_bytes, badLine, badColumn)) {
            line = badLine;
            column = badColumn;
        }
        unreadable(QStringLiteral("%1 (line %2, column %3)").arg(why).arg(line).arg(column), m_httpStatus);
    }

    // An element's id: its text in the tree's name pool, and its node.
    struct Id {
        quint32 text;
        quint32 node;
    };
    enum class State : quint8 { New, Resolving, Done };

    QByteArrayView m_bytes;
    int m_httpStatus;
    ReadLimits m_limits;
    QByteArray m_raw;
    QBuffer m_device;
    LentXmlReader m_lent;
    QXmlStreamReader& m_reader;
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
