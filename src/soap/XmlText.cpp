#include "soap/XmlText.h"

namespace soap {
namespace {

// The character reference a unit is written as, or null when it is written as it is.
const char* referenceOf(char16_t c, bool attribute)
{
    switch (c) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case u'\r': return "&#13;";
    case u'"': return attribute ? "&quot;" : nullptr;
    case u'\n': return attribute ? "&#10;" : nullptr;
    case u'\t': return attribute ? "&#9;" : nullptr;
    default: return nullptr;
    }
}

// The units below 0x40 that a plain text cannot hold as they are: control characters other than
// tab and line feed (a carriage return is referenced, the others XML cannot carry), and those
// written as references; in an attribute, tab, line feed and the quote too.
constexpr quint64 bit(char c)
{
    return quint64(1) << c;
}
constexpr quint64 notPlainInText = (0xFFFFFFFFu & ~(bit('\t') | bit('\n'))) | bit('&') | bit('<') | bit('>');
constexpr quint64 notPlainInAttribute = notPlainInText | bit('\t') | bit('\n') | bit('"');

// Whether the unit is ASCII written as it is.
bool isPlain(QChar unit, quint64 notPlain)
{
    const char16_t c = unit.unicode();
    return c < 0x80 && !(c < 0x40 && (notPlain >> c) & 1);
}

// How many units at the start of the text are ASCII written as they are.
qsizetype plainLength(QStringView text, bool attribute)
{
    const quint64 notPlain = attribute ? notPlainInAttribute : notPlainInText;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isPlain(text[i], notPlain))
            return i;
    }
    return text.size();
}

// Appends the first units of the text, ASCII, one byte each.
template<typename Bytes> void appendAscii(Bytes& out, QStringView text, qsizetype length)
{
    const auto start = out.size();
    using Size = decltype(out.size());
    out.resize(start + Size(length));
    char* bytes = out.data() + start;
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char(text[i].unicode());
}

template<typename Bytes> void appendEscaped(Bytes& out, QStringView text, bool attribute)
{
    // Most texts are plain ASCII, copied in one pass; from the first unit that is not, the rest goes
    // the long way.
    qsizetype plainStart = plainLength(text, attribute);
    appendAscii(out, text, plainStart);
    auto flush = [&](qsizetype end) {
        if (end > plainStart)
            appendUtf8(out, text.sliced(plainStart, end - plainStart));
    };
    for (qsizetype i = plainStart; i < text.size(); ++i) {
        const char* entity = referenceOf(text[i].unicode(), attribute);
        if (!entity)
            continue;
        flush(i);
        out.append(entity);
        plainStart = i + 1;
    }
    flush(text.size());
}

} // namespace

template<typename Bytes> void appendUtf8(Bytes& out, QStringView text)
{
    // ASCII, by far the most of an envelope, is copied as it is, without a converted copy.
    const auto start = out.size();
    using Size = decltype(out.size());
    out.resize(start + Size(text.size()));
    char* bytes = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.resize(start + Size(i));
            const QByteArray rest = text.sliced(i).toUtf8();
            out.append(rest.constData(), Size(rest.size()));
            return;
        }
        bytes[i] = char(c);
    }
}

template<typename Bytes> bool appendPlainText(Bytes& out, QStringView text)
{
    const qsizetype length = plainLength(text, false);
    if (length != text.size())
        return false;
    appendAscii(out, text, length);
    return true;
}

bool copyPlainText(QStringView text, char* out)
{
    for (const QChar unit : text) {
        if (!isPlain(unit, notPlainInText))
            return false;
        *out++ = char(unit.unicode());
    }
    return true;
}

template<typename Bytes> void appendEscapedText(Bytes& out, QStringView text)
{
    appendEscaped(out, text, false);
}

template<typename Bytes> void appendEscapedAttribute(Bytes& out, QStringView text)
{
    appendEscaped(out, text, true);
}

template void appendUtf8(QByteArray&, QStringView);
template void appendUtf8(std::string&, QStringView);
template bool appendPlainText(QByteArray&, QStringView);
template bool appendPlainText(std::string&, QStringView);
template void appendEscapedText(QByteArray&, QStringView);
template void appendEscapedText(std::string&, QStringView);
template void appendEscapedAttribute(QByteArray&, QStringView);
template void appendEscapedAttribute(std::string&, QStringView);

bool isXmlText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

} // namespace soap
