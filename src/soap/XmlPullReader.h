#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace soap {

// A namespace-aware XML reader that hands out one token at a time, made for the answers of SOAP
// services: it reads a document in place (a text or value without references or line breaks to
// normalise is a view of the document itself) and checks what makes a document well-formed (one
// root, matched tags, quoted attributes given once, declared prefixes and entities, characters XML
// allows, UTF-8). A document in another encoding (a byte-order mark of UTF-16, or an encoding
// declaration) is first decoded to UTF-8. Comments and processing instructions are passed over; a
// document type declaration stops the reading with the token DocumentType, before anything of it is
// read. Names are local names with their namespace apart; every string is UTF-8 and lasts until the
// next call of readNext().
class XmlPullReader {
public:
    enum class Token { StartElement, EndElement, Characters, DocumentType, EndDocument, Invalid };
    struct Attribute {
        QByteArrayView name; // local name
        QByteArrayView namespaceUri;
        QByteArrayView value;
    };

    explicit XmlPullReader(QByteArrayView xml);

    Token readNext();
    // After the document's end, an error or a document type declaration.
    bool atEnd() const { return m_finished; }
    bool hasError() const { return m_error; }

    // At a start or end element.
    QByteArrayView name() const { return m_name; }
    QByteArrayView namespaceUri() const { return m_namespace; }
    // At a start element; xmlns declarations are not among them.
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    // Whether the start element has an attribute of that local name in no namespace.
    bool hasAttribute(QByteArrayView localName) const;
    // At characters.
    QByteArrayView text() const { return m_text; }

    // The error and where it was met: line and column from 1, the column in characters.
    QString errorString() const { return m_errorString; }
    qint64 lineNumber() const { return m_line; }
    qint64 columnNumber() const { return m_column; }

private:
    struct OpenElement {
        QByteArrayView qualifiedName;
        QByteArrayView name;
        QByteArrayView ns;
        size_t bindingsBefore;
    };
    struct Binding {
        QByteArrayView prefix; // empty: the default namespace
        QByteArrayView uri;
    };
    // An attribute as written: its value is a view of the document or a span of m_scratch.
    struct RawAttribute {
        QByteArrayView qualifiedName;
        QByteArrayView value;
        qsizetype scratchOffset = -1;
        qsizetype scratchSize = 0;
    };

    enum class Decoding { Text, CData, Attribute };

    void decodeToUtf8(QByteArrayView xml);
    void findFirstBadByte();
    Token startTag();
    Token endTag();
    Token closeElement();
    Token text(qsizetype end, bool cdata);
    QByteArrayView readName();
    void skipSpace();
    // Past white space, the byte c; false (after an error) when something else or the end comes.
    bool skipSpaceThen(char c);
    bool skipPast(QByteArrayView terminator);
    // Appends the text with its references replaced (and its line ends, or in an attribute its
    // white space, normalised) to m_scratch; false after an error.
    bool appendDecoded(QByteArrayView raw, Decoding decoding);
    bool appendReference(QByteArrayView reference, qsizetype offset);
    struct ExpandedName {
        QByteArrayView ns;
        QByteArrayView name;
    };

    // The namespace and local name of a qualified name; none (after an error) for an undeclared
    // prefix or a name that is not one. Without a prefix an element is in the default namespace, an
    // attribute in none.
    std::optional<ExpandedName> expandedName(QByteArrayView qualified, bool element, qsizetype tagStart);
    // The namespace a prefix is bound to; none (after an error) when it is not declared.
    std::optional<QByteArrayView> namespaceOf(QByteArrayView prefix, qsizetype tagStart);
    Token malformed();
    void fail(const QString& why, qsizetype offset);
    // Running into the end: the document stops early, or at a byte that is not allowed.
    void failAtEnd();

    QByteArray m_decoded; // the document, when it came in another encoding
    QByteArrayView m_doc;
    qsizetype m_pos = 0;
    qsizetype m_end = 0; // the first byte that is not allowed, or the end
    qsizetype m_badByte = -1;
    bool m_badEncoding = false;
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    bool m_pendingEnd = false;
    bool m_finished = false;
    bool m_error = false;
    std::vector<OpenElement> m_open;
    std::vector<Binding> m_bindings;
    std::vector<QByteArray> m_decodedUris; // namespace names that had references: kept while bound
    std::vector<RawAttribute> m_raw;
    std::vector<Attribute> m_attributes;
    QByteArray m_scratch;
    QByteArrayView m_name;
    QByteArrayView m_namespace;
    QByteArrayView m_text;
    QString m_errorString;
    qint64 m_line = 0;
    qint64 m_column = 0;
};

} // namespace soap
