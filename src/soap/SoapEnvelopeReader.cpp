#include "soap/SoapEnvelopeReader.h"

#include "soap/SoapError.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace soap {
namespace {

// Nesting deeper than this is not a SOAP message of ours; refusing it keeps the recursion bounded.
constexpr int maxDepth = 128;
// The deadline and the cancel flag are looked at once per this many elements.
constexpr qint64 checkEvery = 4096;

// An element that refers to another (href) reads first as this placeholder: a scalar holding the
// reference in a type namespace that no answer can produce (types read keep their local name only).
const QString referenceMarker = QStringLiteral("#href");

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

bool isReference(const SoapValue& value)
{
    return value.kind() == SoapValue::Kind::Scalar && value.type().ns == referenceMarker;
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

class StreamReader {
public:
    StreamReader(QByteArrayView xml, int httpStatus, const ReadLimits& limits)
        : m_bytes(xml)
        , m_httpStatus(httpStatus)
        , m_limits(limits)
    {
        // Read through a device, in blocks: the reader never holds the whole answer decoded.
        m_raw = QByteArray::fromRawData(xml.data(), xml.size());
        m_device.setData(m_raw);
        m_device.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_device);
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
        SoapValue operation;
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
                    operation = element(3);
                } else {
                    element(3);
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

        if (m_hasReferences)
            operation = resolve(operation, 0);
        if (isFault)
            raiseFault(operation);
        if (operation.kind() == SoapValue::Kind::Struct) {
            const QList<SoapMember>& members = operation.members();
            message.parts = members;
        }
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

    // The same text for equal names, so that a thousand items share one string.
    const QString& shared(std::vector<QString>& cache, int depth, QStringView text)
    {
        if (size_t(depth) >= cache.size())
            cache.resize(size_t(depth) + 1);
        QString& slot = cache[size_t(depth)];
        if (slot != text)
            slot = text.toString();
        return slot;
    }

    // What an element read: a plain scalar (no id, reference, nil or children) as its text and type
    // name alone, anything else as a value.
    struct Read {
        SoapValue value;
        bool plainScalar = false;
        QString text;
        QString typeName;
    };

    SoapValue element(int depth)
    {
        Read read = readElement(depth);
        return read.plainScalar ? SoapValue::scalar(read.text, SoapType { {}, read.typeName }) : read.value;
    }

    // At a start element: reads it whole.
    Read readElement(int depth)
    {
        countElement();
        if (depth > maxDepth)
            unreadable(QStringLiteral("elements nest too deeply"), m_httpStatus);

        QString id;
        QString href;
        bool nil = false;
        bool array = false;
        QStringView type;
        QStringView itemType;
        qint64 declaredCount = 0;
        const QXmlStreamAttributes attributes = m_reader.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QStringView name = attribute.name();
            const QStringView value = attribute.value();
            if (name == u"id") {
                id = value.toString();
            } else if (name == u"href") {
                href = value.trimmed().toString();
            } else if (name == u"nil") {
                nil = value.trimmed() == u"true" || value.trimmed() == u"1";
            } else if (name == u"type" && attribute.namespaceUri().endsWith(u"XMLSchema-instance")) {
                type = localPart(value.trimmed());
                if (type == u"Array")
                    array = true;
            } else if (name == u"arrayType") {
                array = true;
                const QStringView declared = value.trimmed();
                const qsizetype bracket = declared.indexOf(u'[');
                itemType = localPart(declared.left(bracket));
                if (bracket >= 0)
                    declaredCount = declared.mid(bracket + 1).chopped(1).toLongLong();
            }
        }
        const QString typeName = type.isEmpty() ? QString() : shared(m_typeNames, depth, type);
        const SoapType arrayItemType { {}, itemType.toString() };

        Read read;
        QList<SoapValue> items;
        QStringList texts; // an array's items while they are all plain scalars of one type
        QString textsType;
        // Room for the declared items, as far as the bytes left can hold them (an item takes at
        // least 8 bytes but for the barest): a false count costs little.
        const qint64 bytesLeft = qint64(m_bytes.size()) - m_reader.characterOffset();
        if (declaredCount > 0)
            texts.reserve(qsizetype(std::min(declaredCount, bytesLeft / 8)));
        bool compact = true;
        QList<SoapMember> members;
        bool hasChildren = false;
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement) {
                hasChildren = true;
                if (!array) {
                    const QString name = shared(m_memberNames, depth, m_reader.name());
                    members.append({ name, element(depth + 1) });
                    continue;
                }
                Read item = readElement(depth + 1);
                if (compact && item.plainScalar && (texts.isEmpty() || item.typeName == textsType)) {
                    if (texts.isEmpty())
                        textsType = item.typeName;
                    texts.append(item.text);
                    continue;
                }
                if (compact) {
                    compact = false;
                    items.reserve(texts.size() + 1);
                    for (const QString& text : std::as_const(texts))
                        items.append(SoapValue::scalar(text, SoapType { {}, textsType }));
                    texts.clear();
                }
                items.append(item.plainScalar ? SoapValue::scalar(item.text, SoapType { {}, item.typeName })
                                              : item.value);
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::Characters && !hasChildren) {
                read.text.append(m_reader.text());
            }
        }
        if (m_reader.hasError())
            unreadableXml();

        SoapValue& value = read.value;
        if (!href.isEmpty()) {
            m_hasReferences = true;
            value = SoapValue::scalar(href, SoapType { referenceMarker, {} });
        } else if (nil) {
            if (type == u"string")
                value = SoapValue::scalar(QString(), SoapType { {}, typeName });
        } else if (array) {
            value = compact ? SoapValue::scalarArray(texts, SoapType { {}, textsType }, arrayItemType)
                            : SoapValue::array(items, arrayItemType);
        } else if (hasChildren) {
            // At the end element the reader still names this element.
            const QString name = type.isEmpty() ? shared(m_localNames, depth, m_reader.name()) : typeName;
            value = SoapValue::object(SoapType { {}, name }, members);
        } else if (id.isEmpty()) {
            read.plainScalar = true;
            read.typeName = typeName;
            return read;
        } else {
            value = SoapValue::scalar(read.text, SoapType { {}, typeName });
        }
        read.text.clear();
        if (!id.isEmpty() && !m_ids.contains(id))
            m_ids.insert(id, value);
        return read;
    }

    // The value with every reference replaced by what it refers to; a referenced element is read
    // once and shared by every reference to it.
    SoapValue resolve(const SoapValue& value, int depth)
    {
        if (depth > maxDepth)
            unreadable(QStringLiteral("values nest too deeply"), m_httpStatus);
        switch (value.kind()) {
        case SoapValue::Kind::Null: return value;
        case SoapValue::Kind::Scalar: return isReference(value) ? referenced(value.text(), depth) : value;
        case SoapValue::Kind::Array: {
            if (value.isCompactArray())
                return value; // scalars only: nothing to resolve
            QList<SoapValue> items = value.items();
            bool changed = false;
            for (SoapValue& item : items) {
                SoapValue resolved = resolve(item, depth + 1);
                if (!resolved.isSameAs(item)) {
                    item = std::move(resolved);
                    changed = true;
                }
            }
            return changed ? SoapValue::array(items, value.type()) : value;
        }
        case SoapValue::Kind::Struct: {
            QList<SoapMember> members = value.members();
            bool changed = false;
            for (SoapMember& member : members) {
                SoapValue resolved = resolve(member.value, depth + 1);
                if (!resolved.isSameAs(member.value)) {
                    member.value = std::move(resolved);
                    changed = true;
                }
            }
            return changed ? SoapValue::object(value.type(), members) : value;
        }
        }
        return value;
    }

    SoapValue referenced(const QString& href, int depth)
    {
        const QString id = href.startsWith(u'#') ? href.mid(1) : href;
        const auto cached = m_resolved.constFind(id);
        if (cached != m_resolved.constEnd())
            return *cached;
        if (m_resolving.contains(id))
            unreadable(QStringLiteral("references form a cycle"), m_httpStatus);
        const auto target = m_ids.constFind(id);
        if (target == m_ids.constEnd())
            unreadable(QStringLiteral("reference \"%1\" has no element").arg(href.left(64)), m_httpStatus);
        m_resolving.insert(id);
        const SoapValue result = resolve(*target, depth + 1);
        m_resolving.remove(id);
        m_resolved.insert(id, result);
        return result;
    }

    [[noreturn]] void raiseFault(const SoapValue& fault)
    {
        auto text = [&fault](QStringView name) {
            const SoapValue& member = fault.member(name);
            return member.kind() == SoapValue::Kind::Scalar ? member.text().trimmed() : QString();
        };
        QString detailClass;
        QString detailMessage;
        const SoapValue& detail = fault.member(u"detail");
        if (detail.kind() == SoapValue::Kind::Struct && !detail.members().isEmpty()) {
            const SoapMember& exception = detail.members().first();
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

    QByteArrayView m_bytes;
    int m_httpStatus;
    ReadLimits m_limits;
    QByteArray m_raw;
    QBuffer m_device;
    QXmlStreamReader m_reader;
    qint64 m_elements = 0;
    bool m_hasReferences = false;
    std::vector<QString> m_memberNames;
    std::vector<QString> m_typeNames;
    std::vector<QString> m_localNames;
    QHash<QString, SoapValue> m_ids;
    QHash<QString, SoapValue> m_resolved;
    QSet<QString> m_resolving;
};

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

bool SoapMessage::hasPart(QStringView name) const
{
    for (const SoapPart& p : parts) {
        if (name.compare(p.name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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

SoapMessage readEnvelope(QByteArrayView xml, int httpStatus, const ReadLimits& limits)
{
    StreamReader reader(xml, httpStatus, limits);
    return reader.read();
}

} // namespace soap
