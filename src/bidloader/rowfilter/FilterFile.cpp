/*
 * Turns a filter tree into lines of text and back, and keeps that text in a file. A header with a
 * magic word and version is followed by nested blocks, each opened by "group", closed by "end" and
 * holding further groups or "condition" lines. Columns are stored by key, so a file still fits
 * after the columns are reordered. Saving walks the tree with writeNode; loading checks size,
 * header and encoding before Reader descends through the lines. Both directions share the word
 * tables, and damaged input ends in a FilterFileError.
 */
#include "bidloader/rowfilter/FilterFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

#include <array>

namespace rowfilter {
namespace {

const QByteArray kMagic = "HARVELLA-FILTER";
constexpr int kVersion = 1;

struct Word {
    const char* text;
    int value;
};

// These words are the file format, while the enum numbers are never written: the enum may be
// renumbered, but changing a word makes files already saved unreadable.
constexpr std::array<Word, 4> kKindWords { {
    { "and", int(GroupKind::And) },
    { "or", int(GroupKind::Or) },
    { "notand", int(GroupKind::NotAnd) },
    { "notor", int(GroupKind::NotOr) },
} };

// A new operator needs a row here, or wordOf throws when a filter using it is saved. The array
// size must equal the number of rows, since a spare entry would have a null text.
constexpr std::array<Word, 18> kOperatorWords { {
    { "equal", int(Operator::Equal) },
    { "notequal", int(Operator::NotEqual) },
    { "less", int(Operator::Less) },
    { "lessorequal", int(Operator::LessOrEqual) },
    { "greater", int(Operator::Greater) },
    { "greaterorequal", int(Operator::GreaterOrEqual) },
    { "between", int(Operator::Between) },
    { "in", int(Operator::In) },
    { "notin", int(Operator::NotIn) },
    { "contains", int(Operator::Contains) },
    { "notcontains", int(Operator::NotContains) },
    { "begins", int(Operator::BeginsWith) },
    { "notbegins", int(Operator::NotBeginsWith) },
    { "ends", int(Operator::EndsWith) },
    { "notends", int(Operator::NotEndsWith) },
    { "blank", int(Operator::Blank) },
    { "notblank", int(Operator::NotBlank) },
    { "past", int(Operator::Past) },
} };

template<std::size_t N> QString wordOf(const std::array<Word, N>& words, int value)
{
    for (const Word& word : words) {
        if (word.value == value)
            return QLatin1String(word.text);
    }
    throw platform::Error(QStringLiteral("Фильтр: нет слова для значения %1").arg(value));
}

// The match is exact and case-sensitive, so "And" is not found; the caller decides what a missing
// word means.
template<std::size_t N> std::optional<int> valueOf(const std::array<Word, N>& words, const QString& text)
{
    for (const Word& word : words) {
        if (text == QLatin1String(word.text))
            return word.value;
    }
    return std::nullopt;
}

// Puts a backslash before each quote and backslash so that split can tell them from the closing
// quote: a"b\c becomes "a\"b\\c".
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// Writes a group as its opening line, its members one level deeper and "end"; a condition takes
// one line, such as condition name begins "ab". The indent of two spaces a level is for human
// readers, as split skips spaces.
void writeNode(QStringList& lines, const FilterNode& node, const QList<FilterColumn>& columns, int depth)
{
    const QString indent(depth * 2, u' ');
    if (node.isGroup) {
        lines << indent + QStringLiteral("group ") + wordOf(kKindWords, int(node.kind));
        for (const FilterNode& member : node.members)
            writeNode(lines, member, columns, depth + 1);
        lines << indent + QStringLiteral("end");
        return;
    }
    const int column = node.condition.column;
    // A column without a key could not be found again on reading, so the tree is refused instead
    // of being saved incomplete.
    if (column < 0 || column >= columns.size() || columns.at(column).key.isEmpty())
        throw platform::Error(QStringLiteral("Фильтр: условие о столбце %1 без имени").arg(column));
    QString line = indent + QStringLiteral("condition ") + columns.at(column).key + u' '
        + wordOf(kOperatorWords, int(node.condition.op));
    for (const QVariant& value : node.condition.values)
        line += u' ' + quoted(storedValue(value));
    lines << line;
}

// One line split into its words: bare words and quoted strings.
struct Token {
    QString text;
    // Keeps a quoted "end" apart from the bare word end: structure words, keys and operators must
    // be bare, and values must be quoted.
    bool quoted = false;
};

// A recursive descent over the lines, with m_line as the shared position. It holds references to
// the lines and columns, which must outlive it, and serves for one read because its counters are
// not reset.
class Reader {
public:
    Reader(const QStringList& lines, const QList<FilterColumn>& columns)
        : m_lines(lines)
        , m_columns(columns)
    {
    }

    // The outermost node must be a group, counted as depth 1. After its "end" only blank lines may
    // follow.
    FilterNode read()
    {
        const QList<Token> first = next();
        if (first.isEmpty() || first.first().quoted || first.first().text != QLatin1String("group"))
            malformed();
        FilterNode root = group(first, 1);
        while (m_line < m_lines.size()) {
            if (!m_lines.at(m_line).trimmed().isEmpty()) {
                // Stepping past the line first makes malformed, which reports the line before
                // m_line, name this one.
                ++m_line;
                malformed();
            }
            ++m_line;
        }
        return root;
    }

private:
    [[noreturn]] static void malformedLine(qsizetype index)
    {
        throw FilterFileError(QStringLiteral("Файл фильтра повреждён: строка %1.").arg(index + 1));
    }

    // A fault on the line `next` gave last.
    [[noreturn]] void malformed() const { malformedLine(m_line - 1); }
    // A fault on the line being split, which `next` has not yet passed.
    [[noreturn]] void malformedAt() const { malformedLine(m_line); }

    [[noreturn]] static void tooLarge()
    {
        throw FilterFileError(QStringLiteral("Файл фильтра слишком велик."));
    }

    // The words of the next line that is not blank; the file's end is malformed here.
    QList<Token> next()
    {
        while (m_line < m_lines.size() && m_lines.at(m_line).trimmed().isEmpty())
            ++m_line;
        if (m_line >= m_lines.size())
            malformedAt();
        QList<Token> tokens = split(m_lines.at(m_line));
        ++m_line;
        return tokens;
    }

    // Only a space parts words. A tab is refused outside quotes as no word character and inside
    // them as a control character.
    QList<Token> split(const QString& line) const
    {
        QList<Token> tokens;
        qsizetype i = 0;
        while (i < line.size()) {
            if (line.at(i) == u' ') {
                ++i;
                continue;
            }
            Token token;
            if (line.at(i) == u'"') {
                token.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    QChar c = line.at(i++);
                    if (c == u'"') {
                        closed = true;
                        break;
                    }
                    if (c == u'\\') {
                        // A backslash may stand only before a quote or another backslash; one at
                        // the line's end or before any other character is damage.
                        if (i >= line.size() || (line.at(i) != u'"' && line.at(i) != u'\\'))
                            malformedAt();
                        c = line.at(i++);
                    } else if (c.unicode() < 0x20) {
                        malformedAt();
                    }
                    token.text += c;
                }
                // A closing quote must be followed by a space or the line's end, so "a""b" is
                // refused and not read as two values.
                if (!closed || (i < line.size() && line.at(i) != u' '))
                    malformedAt();
            } else {
                while (i < line.size() && line.at(i) != u' ') {
                    const QChar c = line.at(i++);
                    if (!(c.isLetterOrNumber() || c == u'_' || c == u'-') || c.unicode() >= 0x80)
                        malformedAt();
                    token.text += c;
                }
            }
            tokens << token;
        }
        return tokens;
    }

    // Reads members until the group's own "end". A nested group consumes its lines through its
    // "end" before returning, so the loop goes on with the line after it.
    FilterNode group(const QList<Token>& head, int depth)
    {
        // Checked before any member is read, which bounds the recursion however deeply a file
        // nests its groups.
        if (depth > kMaxDepth)
            tooLarge();
        if (head.size() != 2 || head.at(1).quoted)
            malformed();
        const std::optional<int> kind = valueOf(kKindWords, head.at(1).text);
        if (!kind)
            malformed();
        FilterNode node = FilterNode::group(GroupKind(*kind));
        for (;;) {
            // A missing "end" cannot loop forever, because next throws at the end of the file.
            const QList<Token> line = next();
            if (line.isEmpty() || line.first().quoted)
                malformed();
            const QString& word = line.first().text;
            if (word == QLatin1String("end")) {
                if (line.size() != 1)
                    malformed();
                return node;
            }
            if (word == QLatin1String("group"))
                node.members.push_back(group(line, depth + 1));
            else if (word == QLatin1String("condition"))
                node.members.push_back(condition(line));
            else
                malformed();
        }
    }

    // Resolves the key to a column number of the present list, then checks the operator and the
    // values against that column's type.
    FilterNode condition(const QList<Token>& line)
    {
        // The count runs over the whole file and not one group, so many small groups cannot get
        // round the limit.
        if (++m_conditions > kMaxConditions)
            tooLarge();
        if (line.size() < 3 || line.at(1).quoted || line.at(2).quoted)
            malformed();
        int column = -1;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns.at(c).key.isEmpty() && m_columns.at(c).key == line.at(1).text)
                column = c;
        }
        // An unknown key has its own message, since the file may be sound but made for a list with
        // other columns.
        if (column < 0)
            throw FilterFileError(QStringLiteral("Фильтр в файле составлен для другого списка."));
        const std::optional<int> op = valueOf(kOperatorWords, line.at(2).text);
        const ValueType type = m_columns.at(column).type;
        // A known operator is still refused when the column's type does not offer it.
        if (!op || !operatorsFor(type).contains(Operator(*op)))
            malformed();
        Condition condition { column, Operator(*op), {} };
        const qsizetype count = line.size() - 3;
        const int wanted = valueCount(condition.op);
        // The first three words are "condition", the key and the operator; the rest are values.
        // With wanted at 2, a line of five words passes, as 5 - 3 = 2. A negative wanted means a
        // list of one up to kMaxListValues values.
        if (wanted >= 0 ? count != wanted : (count < 1 || count > kMaxListValues))
            malformed();
        for (qsizetype v = 3; v < line.size(); ++v) {
            if (!line.at(v).quoted || line.at(v).text.size() > kMaxValueLength)
                malformed();
            const std::optional<QVariant> value = parseStoredValue(type, line.at(v).text);
            if (!value)
                malformed();
            condition.values << *value;
        }
        return FilterNode::leaf(condition);
    }

    const QStringList& m_lines;
    const QList<FilterColumn>& m_columns;
    qsizetype m_line = 0;
    int m_conditions = 0;
};

} // namespace

// Reader accepts only a group at the top, so a lone condition is wrapped in an And group and reads
// back as a group with one member.
QByteArray writeFilterFile(const FilterNode& root, const QList<FilterColumn>& columns)
{
    QStringList lines { QString::fromLatin1(kMagic) + u' ' + QString::number(kVersion) };
    writeNode(lines, root.isGroup ? root : FilterNode::group(GroupKind::And, { root }), columns, 0);
    return (lines.join(u'\n') + u'\n').toUtf8();
}

FilterNode readFilterFile(const QByteArray& bytes, const QList<FilterColumn>& columns)
{
    if (bytes.size() > kMaxFilterFileSize)
        throw FilterFileError(QStringLiteral("Файл фильтра слишком велик."));
    const qsizetype headerEnd = bytes.indexOf('\n');
    const QByteArray header = bytes.left(headerEnd < 0 ? bytes.size() : headerEnd).trimmed();
    if (!header.startsWith(kMagic + ' '))
        throw FilterFileError(QStringLiteral("Файл не является файлом фильтра."));
    bool isNumber = false;
    const int version = header.mid(kMagic.size() + 1).toInt(&isNumber);
    if (!isNumber || version != kVersion)
        throw FilterFileError(QStringLiteral("Файл фильтра записан в неизвестной версии формата."));
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // The error state is asked for after the conversion to QString above, because that is when the
    // bytes are decoded.
    if (decoder.hasError())
        throw FilterFileError(QStringLiteral("Файл фильтра повреждён: он не в кодировке UTF-8."));
    QStringList lines = text.split(u'\n');
    lines.removeFirst();
    // The last line's end is not the start of another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Files with CR LF line ends are accepted by cutting the CR, which split would otherwise
    // refuse.
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Line numbers in messages count the header.
    lines.prepend(QString());
    Reader reader(lines, columns);
    return reader.read();
}

// QSaveFile puts the new content in place only on commit, so a failed write leaves an earlier file
// whole. The bytes are made before the file is opened, so a tree that cannot be written throws
// before anything is touched.
void saveFilterFile(const QString& path, const FilterNode& root, const QList<FilterColumn>& columns)
{
    QSaveFile file(path);
    const QByteArray bytes = writeFilterFile(root, columns);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FilterFileError(
            QStringLiteral("Не удалось записать файл фильтра \"%1\": %2.").arg(path, file.errorString()));
}

FilterNode loadFilterFile(const QString& path, const QList<FilterColumn>& columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FilterFileError(
            QStringLiteral("Не удалось прочитать файл фильтра \"%1\": %2.").arg(path, file.errorString()));
    // One byte past the limit tells an oversized file without reading all of it.
    const QByteArray bytes = file.read(kMaxFilterFileSize + 1);
    // A read that fails midway can still return some bytes, so the error is checked before they
    // are parsed as a filter.
    if (file.error() != QFileDevice::NoError)
        throw FilterFileError(
            QStringLiteral("Не удалось прочитать файл фильтра \"%1\": %2.").arg(path, file.errorString()));
    return readFilterFile(bytes, columns);
}

} // namespace rowfilter
