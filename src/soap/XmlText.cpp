#include "soap/XmlText.h"

namespace soap {
namespace {

template<typename Bytes> void appendEscaped(Bytes& out, QStringView text, bool attribute)
{
    qsizetype plainStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > plainStart)
            appendUtf8(out, text.sliced(plainStart, end - plainStart));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* entity = nullptr;
        switch (c) {
        case u'&': entity = "&amp;"; break;
        case u'<': entity = "&lt;"; break;
        case u'>': entity = "&gt;"; break;
        case u'\r': entity = "&#13;"; break;
        case u'"': entity = attribute ? "&quot;" : nullptr; break;
        case u'\n': entity = attribute ? "&#10;" : nullptr; break;
        case u'\t': entity = attribute ? "&#9;" : nullptr; break;
        default: break;
        }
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
