#include "soap/SoapTree.h"

#include <QStringDecoder>

#include <new>

namespace soap {
namespace {

[[noreturn]] void beyondIndexes()
{
    throw std::bad_alloc();
}

} // namespace

QStringView SoapTree::text(quint32 node) const
{
    const quint32 offset = m_nodes[node].value;
    if (offset == emptyText)
        return {};
    const QChar* at = m_texts.constData() + offset;
    qsizetype length = at->unicode();
    if (length < 0x8000)
        return QStringView(at + 1, length);
    length = ((length & 0x7FFF) << 16) | at[1].unicode();
    return QStringView(at + 2, length);
}

QUtf8StringView SoapTree::utf8At(quint32 offset) const
{
    if (offset == noName)
        return {};
    const auto* at = reinterpret_cast<const uchar*>(m_names.constData()) + offset;
    qsizetype length = 0;
    int shift = 0;
    for (;; shift += 7) {
        const uchar byte = *at++;
        length |= qsizetype(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return QUtf8StringView(reinterpret_cast<const char*>(at), length);
}

quint32 SoapTree::addNode()
{
    if (m_nodes.size() >= emptyText)
        beyondIndexes();
    m_nodes.push_back({ 0, 0 });
    return quint32(m_nodes.size() - 1);
}

void SoapTree::finish(quint32 node, Kind kind, quint32 value, quint32 tag)
{
    m_nodes[node] = { value, (quint32(kind) << kindShift) | tag };
}

void SoapTree::truncate(quint32 node)
{
    m_nodes.resize(node);
}

quint32 SoapTree::addUtf8(QUtf8StringView text)
{
    if (m_names.size() >= qsizetype(noName) / 2)
        beyondIndexes();
    const auto offset = quint32(m_names.size());
    // Its length first, in 7-bit groups.
    for (quint64 rest = quint64(text.size());; rest >>= 7) {
        if (rest < 0x80) {
            m_names.append(char(rest));
            break;
        }
        m_names.append(char((rest & 0x7F) | 0x80));
    }
    m_names.append(text.data(), text.size());
    return offset;
}

quint32 SoapTree::addTag(QUtf8StringView name, QUtf8StringView type)
{
    if (m_tags.size() >= tagMask)
        beyondIndexes();
    m_tags.push_back({ addUtf8(name), type.isEmpty() ? noName : addUtf8(type) });
    return quint32(m_tags.size() - 1);
}

qsizetype SoapTree::beginText()
{
    const qsizetype mark = m_texts.size();
    m_texts.append(QChar(0)); // room for the length
    return mark;
}

quint32 SoapTree::endText(qsizetype mark)
{
    const qsizetype length = m_texts.size() - mark - 1;
    if (length == 0) {
        m_texts.truncate(mark);
        return emptyText;
    }
    if (m_texts.size() >= qsizetype(emptyText) - 1 || length >= (qsizetype(1) << 31))
        beyondIndexes();
    if (length < 0x8000) {
        m_texts[mark] = QChar(char16_t(length));
    } else {
        // A long text takes a second unit of length: moved once, at its end.
        m_texts.insert(mark + 1, QChar(char16_t(length & 0xFFFF)));
        m_texts[mark] = QChar(char16_t(0x8000 | (length >> 16)));
    }
    return quint32(mark);
}

void SoapTree::appendText(QUtf8StringView text)
{
    // UTF-16 takes no more units than UTF-8 takes bytes: written in place, then cut to its length.
    const qsizetype start = m_texts.size();
    m_texts.resize(start + text.size());
    // A text may begin with U+FEFF: it is a character of the value, not a byte-order mark.
    QStringDecoder fromUtf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QChar* const end
        = fromUtf8.appendToBuffer(m_texts.data() + start, QByteArrayView(text.data(), text.size()));
    m_texts.resize(end - m_texts.constData());
}

quint32 SoapTree::addText(QUtf8StringView text)
{
    const qsizetype mark = beginText();
    appendText(text);
    return endText(mark);
}

void SoapTree::reserveFor(qsizetype answerBytes)
{
    const auto elements = size_t(answerBytes / 4 + 16);
    m_nodes.reserve(elements);
    m_texts.reserve(answerBytes + 16);
    // Names and types repeat: their pools start small and grow.
    m_tags.reserve(256);
}

} // namespace soap
