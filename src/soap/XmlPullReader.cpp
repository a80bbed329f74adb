/*
 * Turns an XML document held in memory into tokens, one per readNext() call, checking tags and
 * namespaces on the way. The constructor first brings the bytes to UTF-8, then scans them once;
 * m_end stops the parser at the first byte that may not appear, so what precedes it is still
 * delivered before the error. readNext() looks at the character at m_pos and hands over to
 * startTag(), endTag() or text(), which move m_pos on. Names, texts and attribute values are views
 * into the document or into buffers that later tokens reuse, so a caller copies what it keeps past
 * the next call. A failure goes through fail() and is final.
 */
#include "soap/XmlPullReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace soap {
namespace {

// Deeper than this no document of a service of ours goes; refusing it bounds the open elements kept.
constexpr size_t maxOpenElements = 1024;
// The namespace the prefix "xml" stands for without being declared. startTag() refuses to bind it
// to another prefix, or "xml" to another namespace.
const QByteArrayView xmlNamespace("http://www.w3.org/XML/1998/namespace");

// A name from the document as an error message shows it: its start only.
QString shown(QByteArrayView name)
{
    // The cut counts bytes, so it may split a multi-byte character; fromUtf8() then shows a
    // replacement character instead of failing.
    return QString::fromUtf8(name.first(std::min<qsizetype>(name.size(), 64)));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are checked as far as ASCII goes; any other character of a name is taken as it is.
bool isNameStart(char c)
{
    // Where char is signed, a byte from 0x80 up would compare as negative.
    const auto u = uchar(c);
    // Each byte of a multi-byte UTF-8 character is 0x80 or more, so such characters pass byte by
    // byte. The colon passes too: expandedName() splits the name at it later.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    const auto u = uchar(c);
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether two of the n keys are equal: pairwise for a few, sorted for many.
template<typename Key> bool hasDuplicate(size_t n, Key key)
{
    // At 16 keys this makes at most 120 comparisons and allocates nothing; beyond that, sorting
    // keeps a tag with thousands of attributes from costing quadratic time.
    if (n <= 16) {
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                if (key(i) == key(j))
                    return true;
            }
        }
        return false;
    }
    std::vector<decltype(key(0))> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i)
        keys.push_back(key(i));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

} // namespace

// For input already in UTF-8, m_doc views the caller's bytes without copying them, so they must
// outlive the reader.
XmlPullReader::XmlPullReader(QByteArrayView xml)
    : m_doc(xml)
{
    // Decoding comes first because the scan checks UTF-8. When decoding fails the error is already
    // set, and the first readNext() returns Invalid.
    decodeToUtf8(xml);
    if (!m_finished)
        findFirstBadByte();
}

// An early return without an error means the bytes are read in place as UTF-8; other encodings are
// converted into m_decoded. A byte order mark is looked for first, and when there is one the
// declaration's encoding is not consulted.
void XmlPullReader::decodeToUtf8(QByteArrayView xml)
{
    // Dropping the mark puts "<?xml" at offset 0, where readNext() requires a declaration to be.
    if (xml.startsWith(QByteArrayView("\xEF\xBB\xBF", 3))) {
        m_doc = xml.sliced(3);
        return;
    }
    QStringDecoder decoder;
    if (xml.startsWith(QByteArrayView("\xFE\xFF", 2))) {
        decoder = QStringDecoder(QStringConverter::Utf16BE);
    } else if (xml.startsWith(QByteArrayView("\xFF\xFE", 2))) {
        decoder = QStringDecoder(QStringConverter::Utf16LE);
    } else {
        // The encoding an XML declaration names, if any.
        if (!xml.startsWith("<?xml"))
            return;
        const qsizetype close = xml.indexOf("?>");
        const QByteArrayView declaration = close < 0 ? xml : xml.first(close);
        qsizetype at = declaration.indexOf("encoding");
        if (at < 0)
            return;
        // Steps over the 8 letters of "encoding", then over the equals sign and any space around
        // it, to the opening quote. In encoding = 'ISO-8859-1' the name is what lies between that
        // quote and the next one of the same kind.
        at += 8;
        while (at < declaration.size() && isSpace(declaration[at]))
            ++at;
        if (at >= declaration.size() || declaration[at] != '=')
            return;
        ++at;
        while (at < declaration.size() && isSpace(declaration[at]))
            ++at;
        if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
            return;
        const qsizetype end = declaration.indexOf(declaration[at], at + 1);
        if (end < 0)
            return;
        const QByteArray name = declaration.sliced(at + 1, end - at - 1).toByteArray();
        const QByteArray lower = name.toLower();
        // ASCII is a subset of UTF-8, so these need no conversion; findFirstBadByte() checks their
        // bytes.
        if (lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii")
            return;
        decoder = QStringDecoder(name.constData());
        if (!decoder.isValid()) {
            // m_doc is still the undecoded input here, so the offset of the name's first letter
            // gives the right line and column.
            fail(
                QStringLiteral("Encoding %1 is unsupported").arg(QString::fromLatin1(name.left(64))), at + 1);
            return;
        }
    }
    const QString text = decoder.decode(xml);
    if (decoder.hasError()) {
        // The decoder does not tell where it failed, so the error is placed at the start of the
        // document.
        fail(QStringLiteral("Encountered incorrectly encoded content."), 0);
        return;
    }
    // m_doc now views m_decoded, which must stay unchanged from here on. Error positions count in
    // the converted text.
    m_decoded = text.toUtf8();
    m_doc = m_decoded;
}

// Records the first bad byte instead of failing at once. For "<a>x" followed by the byte 0x01,
// m_end becomes 4: the reader gives the start of a, the text "x", and then the error at offset 4.
// The parser can therefore skip checking literal characters again.
void XmlPullReader::findFirstBadByte()
{
    const auto* p = reinterpret_cast<const uchar*>(m_doc.data());
    const qsizetype n = m_doc.size();
    m_end = n;
    const auto bad = [this](qsizetype at, bool encoding) {
        m_badByte = at;
        m_badEncoding = encoding;
        m_end = at;
    };
    for (qsizetype i = 0; i < n;) {
        // Eight bytes at a time while they are ASCII at or above the space.
        if (i + 8 <= n) {
            quint64 word = 0;
            // p + i need not be aligned for a quint64; memcpy reads it lawfully anyway.
            std::memcpy(&word, p + i, 8);
            constexpr quint64 spaces = 0x2020202020202020ULL;
            constexpr quint64 tops = 0x8080808080808080ULL;
            // A top bit survives for a byte of 0x80 or more, through word, or for one below 0x20,
            // through the subtraction: 0x41 - 0x20 = 0x21 leaves it clear, 0x0A - 0x20 wraps to
            // 0xEA and sets it. Tabs and line ends thus take the slow path for one byte, after
            // which eight are tried again.
            if (((word | ((word - spaces) & ~word)) & tops) == 0) {
                i += 8;
                continue;
            }
        }
        const uchar c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return bad(i, false);
            ++i;
            continue;
        }
        int length = 0;
        // 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF only continue a
        // character, so none of them is accepted as a first byte.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return bad(i, true);
        // A character cut off by the end of the input is an encoding error; the test also keeps
        // the reads below within the buffer.
        if (i + length > n)
            return bad(i, true);
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return bad(i, true);
        }
        // The second byte is enough to tell: ED A0 80 would be the surrogate U+D800, and F4 90 80
        // 80 would be U+110000.
        if ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] > 0x9F) || (c == 0xF0 && p[i + 1] < 0x90)
            || (c == 0xF4 && p[i + 1] > 0x8F))
            return bad(i, true); // overlong, surrogate or beyond U+10FFFF
        // These are correctly encoded but not XML characters, hence the other error message.
        if (c == 0xEF && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF))
            return bad(i, false); // U+FFFE, U+FFFF
        i += length;
    }
}

// Matches unprefixed attributes, with regard to case. Namespace declarations are not found, as
// startTag() leaves them out of m_attributes.
bool XmlPullReader::hasAttribute(QByteArrayView localName) const
{
    return std::any_of(m_attributes.begin(), m_attributes.end(),
        [&](const Attribute& a) { return a.namespaceUri.isEmpty() && a.name == localName; });
}

// Comments, processing instructions and white space outside the root give no token; the loop goes
// on past them. Text can arrive in pieces: "a<!--x-->b" inside an element gives two Characters
// tokens, so a caller has to join them.
XmlPullReader::Token XmlPullReader::readNext()
{
    m_text = {};
    m_attributes.clear();
    // An empty element such as <a/> gives two tokens from one tag: startTag() left this flag, and
    // its end is delivered now without reading on.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return closeElement();
    }
    // Further calls repeat the outcome. After DocumentType there is no error, so the next call
    // gives EndDocument.
    if (m_finished)
        return m_error ? Token::Invalid : Token::EndDocument;
    m_name = {};
    m_namespace = {};
    for (;;) {
        // m_end is either the true end or the first bad byte. It is a good end only without a bad
        // byte, with a root seen and no element left open; an empty document therefore fails.
        if (m_pos >= m_end) {
            if (m_badByte >= 0 || !m_open.empty() || !m_rootSeen) {
                failAtEnd();
                return Token::Invalid;
            }
            m_finished = true;
            return Token::EndDocument;
        }
        if (m_doc[m_pos] != '<') {
            // Searching first(m_end) keeps bytes from the bad one onwards out of the result; the
            // other searches do the same.
            const qsizetype lt = m_doc.first(m_end).indexOf('<', m_pos);
            const qsizetype end = lt < 0 ? m_end : lt;
            if (!m_open.empty())
                return text(end, false);
            // Outside the root only white space.
            for (qsizetype i = m_pos; i < end; ++i) {
                if (!isSpace(m_doc[i])) {
                    fail(m_rootClosed ? QStringLiteral("Extra content at end of document.")
                                      : QStringLiteral("Start tag expected."),
                        i);
                    return Token::Invalid;
                }
            }
            m_pos = end;
            continue;
        }
        const QByteArrayView rest = m_doc.sliced(m_pos, m_end - m_pos);
        if (rest.size() < 2) {
            failAtEnd();
            return Token::Invalid;
        }
        if (rest[1] == '/')
            return endTag();
        if (rest[1] == '?') {
            // The character after "<?xml" decides: "<?xml-stylesheet" is an ordinary processing
            // instruction and may stand later in the document.
            const bool declaration
                = rest.size() > 5 && rest.startsWith("<?xml") && (isSpace(rest[5]) || rest[5] == '?');
            if (declaration && m_pos != 0) {
                fail(QStringLiteral("XML declaration not at start of document."), m_pos);
                return Token::Invalid;
            }
            if (!skipPast("?>"))
                return Token::Invalid;
            continue;
        }
        if (rest[1] == '!') {
            if (rest.startsWith("<!--")) {
                // The search for the end starts behind the opening, so that "<!-->" does not count
                // as a closed comment.
                m_pos += 4;
                if (!skipPast("-->"))
                    return Token::Invalid;
                continue;
            }
            if (rest.startsWith("<![CDATA[")) {
                if (m_open.empty()) {
                    fail(QStringLiteral("Start tag expected."), m_pos);
                    return Token::Invalid;
                }
                const qsizetype close = m_doc.first(m_end).indexOf("]]>", m_pos + 9);
                if (close < 0) {
                    failAtEnd();
                    return Token::Invalid;
                }
                // Steps over the 9 characters of the opening. text() then leaves m_pos at the
                // "]]>", which is skipped afterwards.
                m_pos += 9;
                const Token token = text(close, true);
                m_pos = close + 3;
                return token;
            }
            if (rest.startsWith("<!DOCTYPE")) {
                // Reading stops at a document type: it is not parsed, and a caller learns of it
                // from the token.
                m_finished = true;
                return Token::DocumentType;
            }
            // What is left may be the beginning of known markup, such as "<!DOC". The fault is
            // then the end or the bad byte there, not the markup.
            const bool cut = QByteArrayView("<!DOCTYPE").startsWith(rest)
                || QByteArrayView("<![CDATA[").startsWith(rest) || QByteArrayView("<!--").startsWith(rest);
            if (cut)
                failAtEnd();
            else
                fail(QStringLiteral("Unexpected markup."), m_pos);
            return Token::Invalid;
        }
        return startTag();
    }
}

// Works in passes: it collects the raw attributes, binds the namespaces they declare, then
// resolves the names. A prefix may be used before its declaration in the same tag, as in <p:a
// p:x="1" xmlns:p="u">, so names cannot be resolved while reading.
XmlPullReader::Token XmlPullReader::startTag()
{
    const qsizetype tagStart = m_pos;
    if (m_rootClosed) {
        fail(QStringLiteral("Extra content at end of document."), m_pos);
        return Token::Invalid;
    }
    if (m_open.size() >= maxOpenElements) {
        fail(QStringLiteral("elements nest too deeply"), m_pos);
        return Token::Invalid;
    }
    ++m_pos;
    const QByteArrayView qualifiedName = readName();
    if (qualifiedName.isEmpty())
        return malformed();
    m_raw.clear();
    m_scratch.clear();
    bool empty = false;
    for (;;) {
        // Noted before the space is skipped, because an attribute must have white space before it:
        // a="1"b="2" is malformed.
        const bool spaced = m_pos < m_end && isSpace(m_doc[m_pos]);
        skipSpace();
        if (m_pos >= m_end) {
            failAtEnd();
            return Token::Invalid;
        }
        const char c = m_doc[m_pos];
        if (c == '>') {
            ++m_pos;
            break;
        }
        if (c == '/') {
            if (m_pos + 1 >= m_end) {
                failAtEnd();
                return Token::Invalid;
            }
            if (m_doc[m_pos + 1] != '>')
                return malformed();
            m_pos += 2;
            empty = true;
            break;
        }
        if (!spaced)
            return malformed();
        RawAttribute attribute;
        attribute.qualifiedName = readName();
        if (attribute.qualifiedName.isEmpty())
            return malformed();
        if (!skipSpaceThen('='))
            return Token::Invalid;
        skipSpace();
        if (m_pos >= m_end) {
            failAtEnd();
            return Token::Invalid;
        }
        const char quote = m_doc[m_pos];
        if (quote != '"' && quote != '\'')
            return malformed();
        ++m_pos;
        const qsizetype close = m_doc.first(m_end).indexOf(quote, m_pos);
        if (close < 0) {
            failAtEnd();
            return Token::Invalid;
        }
        const QByteArrayView raw = m_doc.sliced(m_pos, close - m_pos);
        const qsizetype lt = raw.indexOf('<');
        if (lt >= 0) {
            fail(QStringLiteral("'<' is not allowed in an attribute value."), m_pos + lt);
            return Token::Invalid;
        }
        if (raw.contains('&') || raw.contains('\t') || raw.contains('\n') || raw.contains('\r')) {
            // Decoded values share m_scratch, which may move as it grows, so an offset is kept
            // until the last attribute is read. Other values stay views into the document.
            attribute.scratchOffset = m_scratch.size();
            if (!appendDecoded(raw, Decoding::Attribute))
                return Token::Invalid;
            attribute.scratchSize = m_scratch.size() - attribute.scratchOffset;
        } else {
            attribute.value = raw;
        }
        m_pos = close + 1;
        m_raw.push_back(attribute);
    }
    // m_scratch has stopped growing for this tag, so views into it now hold. Offsets of 0 or more
    // mark the decoded values.
    for (RawAttribute& attribute : m_raw) {
        if (attribute.scratchOffset >= 0)
            attribute.value
                = QByteArrayView(m_scratch.constData() + attribute.scratchOffset, attribute.scratchSize);
    }
    // Compares the names as written, which also catches a prefix declared twice in one tag;
    // declarations do not reach the second check below.
    if (hasDuplicate(m_raw.size(), [this](size_t i) { return m_raw[i].qualifiedName; })) {
        fail(QStringLiteral("Attribute redefined."), tagStart);
        return Token::Invalid;
    }

    // Namespaces this element declares hold for it and its content.
    const size_t bindingsBefore = m_bindings.size();
    for (const RawAttribute& attribute : std::as_const(m_raw)) {
        const QByteArrayView name = attribute.qualifiedName;
        const bool isDefault = name == "xmlns";
        if (!isDefault && !name.startsWith("xmlns:"))
            continue;
        const QByteArrayView prefix = isDefault ? QByteArrayView() : name.sliced(6);
        // A prefixed declaration needs a prefix without a colon and a URI that is not empty, while
        // xmlns="" is allowed and takes the default namespace away. The last test demands that
        // "xml" and its namespace appear together or not at all.
        if ((!isDefault && (prefix.isEmpty() || attribute.value.isEmpty() || prefix.contains(':')))
            || prefix == "xmlns" || (prefix == "xml") != (attribute.value == xmlNamespace)) {
            fail(QStringLiteral("Illegal namespace declaration."), tagStart);
            return Token::Invalid;
        }
        QByteArrayView uri = attribute.value;
        // The binding lasts until the element closes, but m_scratch is overwritten by later
        // tokens, so a decoded URI gets a copy of its own.
        if (attribute.scratchOffset >= 0) {
            m_decodedUris.push_back(uri.toByteArray());
            uri = m_decodedUris.back();
        }
        m_bindings.push_back({ prefix, uri });
    }

    const std::optional<ExpandedName> element = expandedName(qualifiedName, true, tagStart);
    if (!element)
        return Token::Invalid;
    for (const RawAttribute& attribute : std::as_const(m_raw)) {
        const QByteArrayView qualified = attribute.qualifiedName;
        if (qualified == "xmlns" || qualified.startsWith("xmlns:"))
            continue;
        const std::optional<ExpandedName> expanded = expandedName(qualified, false, tagStart);
        if (!expanded)
            return Token::Invalid;
        m_attributes.push_back({ expanded->name, expanded->ns, attribute.value });
    }
    // Names that differ as written can still be equal once resolved: with p and q both bound to
    // "u", p:x and q:x are the same attribute.
    const auto expanded
        = [this](size_t i) { return std::pair(m_attributes[i].namespaceUri, m_attributes[i].name); };
    if (hasDuplicate(m_attributes.size(), expanded)) {
        fail(QStringLiteral("Attribute redefined."), tagStart);
        return Token::Invalid;
    }

    // The element is opened only after its checks have passed. bindingsBefore tells closeElement()
    // how many bindings to keep.
    m_open.push_back({ qualifiedName, element->name, element->ns, bindingsBefore });
    m_rootSeen = true;
    m_name = element->name;
    m_namespace = element->ns;
    m_pendingEnd = empty;
    return Token::StartElement;
}

XmlPullReader::Token XmlPullReader::endTag()
{
    const qsizetype tagStart = m_pos;
    m_pos += 2;
    const QByteArrayView qualifiedName = readName();
    if (qualifiedName.isEmpty())
        return malformed();
    if (!skipSpaceThen('>'))
        return Token::Invalid;
    // Compares the names as written, so </q:a> does not close <p:a> even when both prefixes mean
    // the same namespace.
    if (m_open.empty() || m_open.back().qualifiedName != qualifiedName) {
        fail(QStringLiteral("Opening and ending tag mismatch."), tagStart);
        return Token::Invalid;
    }
    return closeElement();
}

// Needs an open element: endTag() checks for one, and m_pendingEnd is set right after one is
// pushed.
XmlPullReader::Token XmlPullReader::closeElement()
{
    const OpenElement element = m_open.back();
    m_open.pop_back();
    // Drops the bindings this element declared, which uncovers any outer ones they hid. The URI in
    // element.ns still holds, as it views the document or m_decodedUris and not the binding.
    m_bindings.resize(element.bindingsBefore);
    m_name = element.name;
    m_namespace = element.ns;
    if (m_open.empty())
        m_rootClosed = true;
    return Token::EndElement;
}

// Takes the text from m_pos up to, but not including, end. It is copied only when something must
// be replaced; in CDATA an ampersand is plain text, but line ends are still converted.
XmlPullReader::Token XmlPullReader::text(qsizetype end, bool cdata)
{
    const QByteArrayView raw = m_doc.sliced(m_pos, end - m_pos);
    m_pos = end;
    if ((!cdata && raw.contains('&')) || raw.contains('\r')) {
        m_scratch.clear();
        if (!appendDecoded(raw, cdata ? Decoding::CData : Decoding::Text))
            return Token::Invalid;
        m_text = m_scratch;
    } else {
        m_text = raw;
    }
    return Token::Characters;
}

// Appends without clearing m_scratch, so that the attributes of a tag can follow one another in
// it. raw must be a view into m_doc, since error offsets come from its address. False means the
// error is already set.
bool XmlPullReader::appendDecoded(QByteArrayView raw, Decoding decoding)
{
    const auto special = [decoding](char c) {
        return c == '\r' || (c == '&' && decoding != Decoding::CData)
            || (decoding == Decoding::Attribute && (c == '\t' || c == '\n'));
    };
    qsizetype i = 0;
    while (i < raw.size()) {
        qsizetype run = i;
        while (run < raw.size() && !special(raw[run]))
            ++run;
        m_scratch.append(raw.sliced(i, run - i));
        i = run;
        if (i == raw.size())
            break;
        const char c = raw[i];
        if (c == '&') {
            const qsizetype semicolon = raw.indexOf(';', i + 1);
            const qsizetype offset = raw.data() + i - m_doc.data();
            if (semicolon < 0) {
                // Text that runs up to m_end may have its reference cut off there, as in "&am", so
                // the end or the bad byte is reported instead.
                if (raw.data() + raw.size() == m_doc.data() + m_end)
                    failAtEnd();
                else
                    fail(QStringLiteral("Unterminated entity reference."), offset);
                return false;
            }
            if (!appendReference(raw.sliced(i + 1, semicolon - i - 1), offset))
                return false;
            i = semicolon + 1;
            continue;
        }
        // A line end is one "\n" whatever it was written as; in an attribute, white space is a space.
        const bool pair = c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n';
        // "a", CR, LF, "b" becomes "a", LF, "b" in text and "a b" in an attribute. A line end
        // written as &#10; goes through appendReference() and stays one even in an attribute.
        m_scratch.append(decoding == Decoding::Attribute ? ' ' : (c == '\r' ? '\n' : c));
        i += pair ? 2 : 1;
    }
    return true;
}

bool XmlPullReader::appendReference(QByteArrayView reference, qsizetype offset)
{
    static constexpr std::pair<QByteArrayView, char> predefined[]
        = { { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "apos", '\'' }, { "quot", '"' } };
    for (const auto& [name, c] : predefined) {
        if (reference == name) {
            m_scratch.append(c);
            return true;
        }
    }
    // Without a parsed document type the five names above are the only ones known; &nbsp; for
    // example is an error.
    if (!reference.startsWith('#')) {
        fail(QStringLiteral("Entity '%1' not declared.").arg(shown(reference)), offset);
        return false;
    }
    const bool hex = reference.startsWith("#x");
    const QByteArrayView digits = reference.sliced(hex ? 2 : 1);
    char32_t value = 0;
    bool valid = !digits.isEmpty();
    for (const char d : digits) {
        int digit = -1;
        if (d >= '0' && d <= '9')
            digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        // Testing before each step keeps the value small: at most 0x10FFFF * 16 + 15, which fits
        // 32 bits however many digits follow. A last digit that takes it too far is caught by
        // isXmlChar().
        if (digit < 0 || value > 0x10FFFF) {
            valid = false;
            break;
        }
        // "#x41" gives 4, then 4 * 16 + 1 = 65, the letter A; "#65" gives 6, then 6 * 10 + 5 = 65.
        value = value * (hex ? 16 : 10) + char32_t(digit);
    }
    // Refuses characters that could not stand in the document directly either, such as &#0; or a
    // surrogate.
    if (!valid || !isXmlChar(value)) {
        fail(QStringLiteral("Invalid character reference."), offset);
        return false;
    }
    m_scratch.append(QStringView(QChar::fromUcs4(value)).toUtf8());
    return true;
}

std::optional<XmlPullReader::ExpandedName> XmlPullReader::expandedName(
    QByteArrayView qualified, bool element, qsizetype tagStart)
{
    const qsizetype colon = qualified.indexOf(':');
    if (colon < 0) {
        QByteArrayView ns;
        // Goes from the newest binding back, so the innermost default namespace wins, even an
        // empty one. For an attribute the loop does not run: without a prefix it has no namespace.
        for (auto b = m_bindings.rbegin(); element && b != m_bindings.rend(); ++b) {
            if (b->prefix.isEmpty()) {
                ns = b->uri;
                break;
            }
        }
        return ExpandedName { ns, qualified };
    }
    const std::optional<QByteArrayView> ns = namespaceOf(qualified.first(colon), tagStart);
    if (!ns)
        return std::nullopt;
    const QByteArrayView name = qualified.sliced(colon + 1);
    // Refuses "p:" and "p:a:b"; a name has one colon at most, with something after it.
    if (name.isEmpty() || name.contains(':')) {
        fail(QStringLiteral("Invalid name."), tagStart);
        return std::nullopt;
    }
    return ExpandedName { *ns, name };
}

std::optional<QByteArrayView> XmlPullReader::namespaceOf(QByteArrayView prefix, qsizetype tagStart)
{
    if (prefix == "xml")
        return xmlNamespace;
    // An empty prefix, as in ":a", must not match the default namespace's binding, which is stored
    // with an empty prefix; it is reported as undeclared.
    if (!prefix.isEmpty() && prefix != "xmlns") {
        for (auto b = m_bindings.rbegin(); b != m_bindings.rend(); ++b) {
            if (b->prefix == prefix)
                return b->uri;
        }
    }
    fail(QStringLiteral("Namespace prefix '%1' not declared").arg(shown(prefix)), tagStart);
    return std::nullopt;
}

// Returns an empty view and leaves m_pos alone when no name starts here; callers treat that as a
// malformed tag.
QByteArrayView XmlPullReader::readName()
{
    const qsizetype start = m_pos;
    if (m_pos >= m_end || !isNameStart(m_doc[m_pos]))
        return {};
    ++m_pos;
    while (m_pos < m_end && isNameChar(m_doc[m_pos]))
        ++m_pos;
    return m_doc.sliced(start, m_pos - start);
}

void XmlPullReader::skipSpace()
{
    while (m_pos < m_end && isSpace(m_doc[m_pos]))
        ++m_pos;
}

bool XmlPullReader::skipSpaceThen(char c)
{
    skipSpace();
    if (m_pos >= m_end) {
        failAtEnd();
        return false;
    }
    if (m_doc[m_pos] != c) {
        malformed();
        return false;
    }
    ++m_pos;
    return true;
}

bool XmlPullReader::skipPast(QByteArrayView terminator)
{
    const qsizetype found = m_doc.first(m_end).indexOf(terminator, m_pos);
    if (found < 0) {
        failAtEnd();
        return false;
    }
    m_pos = found + terminator.size();
    return true;
}

// Tells a tag that was cut short from one with a wrong character, and returns Invalid so that
// callers can return its result directly.
XmlPullReader::Token XmlPullReader::malformed()
{
    if (m_pos >= m_end)
        failAtEnd();
    else
        fail(QStringLiteral("Malformed tag."), m_pos);
    return Token::Invalid;
}

void XmlPullReader::failAtEnd()
{
    if (m_badByte >= 0)
        fail(m_badEncoding ? QStringLiteral("Encountered incorrectly encoded content.")
                           : QStringLiteral("Invalid XML character."),
            m_badByte);
    else
        fail(QStringLiteral("Premature end of document."), m_doc.size());
}

// Also clears the results, so that nothing of a half-read token is visible beside the error. Line
// and column are worked out here, once, instead of being tracked while reading.
void XmlPullReader::fail(const QString& why, qsizetype offset)
{
    m_error = true;
    m_finished = true;
    m_pendingEnd = false;
    m_errorString = why;
    m_name = {};
    m_namespace = {};
    m_text = {};
    m_attributes.clear();
    const QByteArrayView before = m_doc.first(std::clamp<qsizetype>(offset, 0, m_doc.size()));
    // On the first line lastIndexOf() gives -1, which makes the start 0.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    m_line = before.count('\n') + 1;
    m_column = 1;
    for (const char c : before.sliced(lineStart))
        m_column += (uchar(c) & 0xC0) != 0x80 ? 1 : 0;
}

} // namespace soap
