#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <vector>

namespace soap {

// The values of one answer as the reader keeps them. Every element is one node of 8 bytes, in
// document order (a container's items follow it, up to the index its node gives); the texts are in
// one pool of UTF-16, and the element names and types in one of UTF-8, where the reader stores a
// name and type met again once. No element has an object of its own, so an answer of any shape (an array
// that declares its type or one that does not, a struct of many fields, nested structs) takes a small
// multiple of its size, and each item's kind is decided as it is read.
class SoapTree {
public:
    enum class Kind : quint8 { Null, Scalar, Array, Struct, Reference };

    // value: a scalar's text (its offset in the text pool, or emptyText); a container's end (the
    // index past its last descendant); a reference's target node once resolved.
    // tag: the kind in the top bits, the index of the name and type in the rest.
    struct Node {
        quint32 value;
        quint32 tag;
    };
    static constexpr quint32 emptyText = 0xFFFFFFFF;

    Kind kind(quint32 node) const { return Kind(m_nodes[node].tag >> kindShift); }
    bool isContainer(quint32 node) const { return kind(node) == Kind::Array || kind(node) == Kind::Struct; }
    // The index past the node and its descendants: where its next sibling is.
    quint32 next(quint32 node) const { return isContainer(node) ? m_nodes[node].value : node + 1; }
    // The node a reference leads to; any other node is its own.
    quint32 target(quint32 node) const { return kind(node) == Kind::Reference ? m_nodes[node].value : node; }
    // The first child of a container for which found(child) is true, in order; none: size().
    template<typename Found> quint32 findChild(quint32 node, Found found) const
    {
        const quint32 end = next(node);
        for (quint32 child = node + 1; child < end; child = next(child)) {
            if (found(child))
                return child;
        }
        return size();
    }
    // A scalar's text, a reference's href before it is resolved.
    QStringView text(quint32 node) const;
    // The element's local name, and its type: the xsi:type of a scalar or struct (a struct without
    // one: its own name), the item type that an array declares.
    QUtf8StringView name(quint32 node) const { return utf8At(m_tags[tagIndex(node)].name); }
    QUtf8StringView typeName(quint32 node) const { return utf8At(m_tags[tagIndex(node)].type); }
    quint32 size() const { return quint32(m_nodes.size()); }

    // Building, by the reader; beyond the 32-bit indexes (answers of gigabytes) it raises
    // std::bad_alloc, as running out of memory does. A node is added at its start tag and finished at its end
    // tag; a text is written as it comes and kept only if the element turns out to be a scalar.
    quint32 addNode();
    void finish(quint32 node, Kind kind, quint32 value, quint32 tag);
    void setTarget(quint32 reference, quint32 target) { m_nodes[reference].value = target; }
    // Drops the nodes from `node` on (the children of an element that is a reference or nil).
    void truncate(quint32 node);
    // A new tag of a name and type (the reader keeps those it has made at hand, to make each once).
    quint32 addTag(QUtf8StringView name, QUtf8StringView type);
    // Starts a text; returns its mark.
    qsizetype beginText();
    // Appends UTF-8 as UTF-16 (the reader has checked it is UTF-8).
    void appendText(QUtf8StringView text);
    // Keeps the text begun at the mark: its value for the node, emptyText when it is empty.
    quint32 endText(qsizetype mark);
    quint32 addText(QUtf8StringView text);
    // Where the next text starts, and dropping every text from such a mark on.
    qsizetype textMark() const { return m_texts.size(); }
    void dropText(qsizetype mark) { m_texts.truncate(mark); }
    // A string kept in the name pool (an id); its offset.
    quint32 addUtf8(QUtf8StringView text);
    QUtf8StringView utf8At(quint32 offset) const;
    // Room for the most an answer of that many bytes can hold (an element takes 4 bytes at the
    // least, a character of text one), taken at once: the room no answer fills is never touched, so
    // it costs address space, not memory, and the pools never grow by copying.
    void reserveFor(qsizetype answerBytes);

private:
    static constexpr int kindShift = 29;
    static constexpr quint32 tagMask = (quint32(1) << kindShift) - 1;
    static constexpr quint32 noName = 0xFFFFFFFF;

    struct Tag {
        quint32 name;
        quint32 type;
    };

    quint32 tagIndex(quint32 node) const { return m_nodes[node].tag & tagMask; }

    std::vector<Node> m_nodes;
    std::vector<Tag> m_tags;
    QString m_texts; // each: its length in one unit (below 0x8000) or two, then its characters
    QByteArray m_names; // each: its length in 7-bit groups, then its UTF-8 bytes
};

} // namespace soap
