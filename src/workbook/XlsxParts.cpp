/*
 * Turns the bytes of single package parts into plain values. Each reader walks its XML forward
 * once, token by token, through a PartXml of its own, and no state outlives the call. The results
 * build on one another: relationships give part names, the workbook gives sheet ids and the date
 * system, and shared strings and date styles must be at hand before readSheet, which resolves
 * cells as it passes them. Damage is reported through PartXml::fail, while too many strings or
 * rows throw their own messages.
 */
#include "workbook/XlsxParts.h"

#include "workbook/CellText.h"
#include "workbook/WorkbookError.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

namespace workbook::xlsx {
namespace {

// The largest row and column a spreadsheet has; a reference beyond them is a damaged sheet.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// A name without its namespace prefix. Namespace processing is off: it costs time on every element
// and the parts are recognised by their local names anyway.
QStringView localName(QStringView qualified)
{
    // The result is a view into the same characters: "x:row" gives "row", and a name without a
    // colon comes back whole.
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// The value of the attribute of that local name, or an empty view.
QStringView valueOf(const QXmlStreamAttributes& attributes, QLatin1StringView wanted)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (localName(a.qualifiedName()) == wanted)
            return a.value();
    return {};
}

// QXmlStreamReader over one part: a DTD or an XML error makes the workbook damaged.
class PartXml {
public:
    PartXml(const QByteArray& xml, const QString& file)
        : m_reader(xml)
        , m_file(file)
    {
        m_reader.setNamespaceProcessing(false);
    }

    // The next token; EndDocument at the end.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        // An Invalid token must throw here: the readers loop until EndDocument, which a reader
        // that has met an error does not reach.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
            || token == QXmlStreamReader::Invalid)
            fail();
        return token;
    }
    // A view into the reader's current token, so compare or copy it before the reader moves on.
    QStringView name() const { return localName(m_reader.qualifiedName()); }
    // The attributes of the element read last; a copy, so take it once for several.
    QXmlStreamAttributes attributes() const { return m_reader.attributes(); }
    QString attribute(QLatin1StringView wanted) const
    {
        // attributes() returns a temporary that lives until the end of this statement, so the view
        // is turned into a string before it goes.
        return valueOf(m_reader.attributes(), wanted).toString();
    }
    // The attribute of that local name that carries a namespace prefix (r:id and the like).
    QString prefixedAttribute(QLatin1StringView wanted) const
    {
        // An attribute without a prefix is passed over even when its name matches: of id="7" and
        // r:id="rId1", asking for "id" gives "rId1".
        for (const QXmlStreamAttribute& a : m_reader.attributes())
            if (a.qualifiedName().contains(QLatin1Char(':')) && localName(a.qualifiedName()) == wanted)
                return a.value().toString();
        return {};
    }
    QString text()
    {
        // This reads up to the element's own end tag, so a caller's loop does not meet that tag.
        // The text of child elements is left out.
        QString value = m_reader.readElementText(QXmlStreamReader::SkipChildElements);
        if (m_reader.hasError())
            fail();
        return value;
    }
    void skip()
    {
        // Like text(), this moves the reader without going through next(), so the error has to be
        // checked here.
        m_reader.skipCurrentElement();
        if (m_reader.hasError())
            fail();
    }
    [[noreturn]] void fail() const { throw WorkbookError(messages::damaged(m_file)); }
    const QString& file() const { return m_file; }

private:
    QXmlStreamReader m_reader;
    // A reference, not a copy: the string handed to the constructor must outlive this object, as
    // the readers' `file` parameter does.
    const QString& m_file;
};

// The text of a rich-text holder (<si> of the shared strings, <is> of an inline string), the reader
// on its start: plain <t>, or the <t> of each run <r>; the phonetic runs <rPh> are no part of it.
QString readRichText(PartXml& xml)
{
    QString text;
    // The number of elements still open, the holder included. For <si><r><t>ab</t></r></si> it
    // goes 1, 2 at <r>, stays 2 over <t> because text() consumes its end tag, then 1 and 0, which
    // leaves the reader on </si>.
    int depth = 1;
    int phonetic = 0;
    while (depth > 0) {
        switch (xml.next()) {
        case QXmlStreamReader::StartElement:
            // Inside a phonetic run a <t> is counted like any other element, and its characters
            // fall to the default case and are dropped.
            if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.text();
            } else if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
                ++depth;
            } else {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            break;
        // fail() does not return, so nothing falls through to the default.
        case QXmlStreamReader::EndDocument: xml.fail();
        default: break;
        }
    }
    // Callers get the text already unescaped and must not unescape it again.
    return unescapeOoxml(std::move(text));
}

// "B12" -> column 2, row 12 (row 0 when the reference has none).
bool parseReference(QStringView reference, int& column, int& row)
{
    column = 0;
    row = 0;
    qsizetype i = 0;
    // Letters are digits of base 26 without a zero: "AA" is 1 * 26 + 1 = 27, and "XFD" is 16384,
    // the last column allowed. Four letters start at 18279 and so fail the range check below;
    // stopping there also keeps a long run of letters from overflowing the int.
    for (; i < reference.size() && i < 4; ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
    }
    if (column < 1 || column > kMaxColumn)
        return false;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        // The row is checked before it is multiplied, so it stays below about ten times kMaxRow
        // and cannot overflow, however many digits follow.
        if (c < u'0' || c > u'9' || row > kMaxRow)
            return false;
        row = row * 10 + (c - u'0');
    }
    return row <= kMaxRow;
}

// What a cell's element holds, gathered whole before it is interpreted: the type decides how the
// value is read.
struct RawCell {
    // A view only: the string behind it must live as long as the cell.
    QStringView type;
    int style = 0;
    QString value;
    QString inlineText;
};

// Interprets a cell by its type. The reader is passed only so that a bad shared string index can
// report the workbook as damaged; it is not moved.
QString cellText(const RawCell& cell, const SheetContext& context, PartXml& xml)
{
    const QStringView type = cell.type;
    if (type.isEmpty() || type == QLatin1String("n")) {
        if (cell.value.isEmpty())
            return {}; // a formula without a cached value, or an empty cell
        bool ok = false;
        const double number = cell.value.toDouble(&ok);
        if (!ok)
            return cell.value;
        // Style 0, which a cell without a usable `s` also gets, is not looked up, and an index
        // past the table counts as no date, as when the package has no styles part.
        if (cell.style > 0 && size_t(cell.style) < context.dateStyles.size()
            && context.dateStyles[size_t(cell.style)]) {
            // When no date text comes back for the number, it is shown as a plain number instead.
            const QString date = serialDateText(number, context.date1904);
            if (!date.isEmpty())
                return date;
        }
        return numberText(number);
    }
    if (type == QLatin1String("s")) {
        if (cell.value.isEmpty())
            return {};
        bool ok = false;
        const int index = cell.value.toInt(&ok);
        // The index counts from 0, so with three strings 2 is the last one. Anything else would
        // show wrong text, hence damage rather than an empty cell.
        if (!ok || index < 0 || index >= context.sharedStrings.size())
            xml.fail();
        return context.sharedStrings[index];
    }
    if (type == QLatin1String("inlineStr"))
        return cell.inlineText;
    // Only this type needs unescaping here: shared and inline strings went through readRichText.
    if (type == QLatin1String("str"))
        return unescapeOoxml(cell.value);
    if (type == QLatin1String("b")) {
        if (cell.value == QLatin1String("1"))
            return QStringLiteral("True");
        if (cell.value == QLatin1String("0"))
            return QStringLiteral("False");
        return cell.value;
    }
    if (type == QLatin1String("d")) {
        const QString date = isoDateText(cell.value);
        return date.isEmpty() ? cell.value : date;
    }
    return cell.value; // "e": the error's own text (#N/A, #DIV/0!…)
}

} // namespace

// With no slash the position is -1, so the folder is empty and the whole name follows: "" gives
// "_rels/.rels", the package's own relationships.
QString relationshipsPart(const QString& source)
{
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    return source.left(slash + 1) + QLatin1String("_rels/") + source.mid(slash + 1) + QLatin1String(".rels");
}

QList<Relationship> readRelationships(const QByteArray& bytes, const QString& source, const QString& file)
{
    const QString folder = source.left(source.lastIndexOf(QLatin1Char('/')) + 1);
    QList<Relationship> relationships;
    PartXml xml(bytes, file);
    for (auto token = xml.next(); token != QXmlStreamReader::EndDocument; token = xml.next()) {
        if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        if (xml.attribute(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive)
            == 0)
            continue;
        const QString type = xml.attribute(QLatin1String("Type"));
        // From "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml";
        // cleanPath also resolves "." and ".." steps.
        const QString target = xml.attribute(QLatin1String("Target"));
        // "/xl/worksheets/sheet1.xml" is from the package's root, anything else from the source's folder.
        QString resolved = QDir::cleanPath(target.startsWith(QLatin1Char('/')) ? target : folder + target);
        // The result is looked up as a package entry, and those names are used without a leading
        // slash.
        while (resolved.startsWith(QLatin1Char('/')))
            resolved.remove(0, 1);
        relationships.append({ xml.attribute(QLatin1String("Id")),
            type.sliced(type.lastIndexOf(QLatin1Char('/')) + 1), resolved });
    }
    return relationships;
}

WorkbookInfo readWorkbook(const QByteArray& bytes, const QString& file)
{
    WorkbookInfo info;
    PartXml xml(bytes, file);
    bool root = true;
    for (auto token = xml.next(); token != QXmlStreamReader::EndDocument; token = xml.next()) {
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (root) {
            // The first element decides. Another root is no damage: the caller gets isWorkbook
            // false and words its own message.
            info.isWorkbook = name == QLatin1String("workbook");
            if (!info.isWorkbook)
                return info;
            root = false;
        } else if (name == QLatin1String("workbookPr")) {
            const QString flag = xml.attribute(QLatin1String("date1904"));
            info.date1904
                = flag == QLatin1String("1") || flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (name == QLatin1String("sheet")) {
            info.sheetIds.append(xml.prefixedAttribute(QLatin1String("id")));
        }
    }
    return info;
}

std::vector<bool> readDateStyles(const QByteArray& bytes, const QString& file)
{
    // Filled while reading and consulted at each <xf>, so it relies on number formats standing
    // before the cell formats in the part.
    QHash<int, bool> customIsDate;
    std::vector<bool> dateStyles;
    PartXml xml(bytes, file);
    bool inCellFormats = false;
    for (auto token = xml.next(); token != QXmlStreamReader::EndDocument; token = xml.next()) {
        // <xf> also occurs outside <cellXfs>, and counting those would shift the indexes that
        // cells refer to.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("numFmt")) {
            customIsDate.insert(xml.attribute(QLatin1String("numFmtId")).toInt(),
                isDateFormatCode(xml.attribute(QLatin1String("formatCode"))));
        } else if (name == QLatin1String("cellXfs")) {
            inCellFormats = true;
        } else if (name == QLatin1String("xf") && inCellFormats) {
            const int id = xml.attribute(QLatin1String("numFmtId")).toInt();
            // A format code declared in the part takes precedence over the built-in meaning of its
            // id.
            const auto custom = customIsDate.constFind(id);
            dateStyles.push_back(custom != customIsDate.constEnd() ? *custom : isDateFormatId(id));
        }
    }
    return dateStyles;
}

QStringList readSharedStrings(const QByteArray& bytes, const ReadLimits& limits, const QString& file)
{
    QStringList strings;
    PartXml xml(bytes, file);
    for (auto token = xml.next(); token != QXmlStreamReader::EndDocument; token = xml.next()) {
        if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
            continue;
        // Checked before the next string is read, so exactly the limit is still accepted. Empty
        // strings are kept too, because cells refer to strings by position.
        if (strings.size() >= limits.sharedStrings)
            throw WorkbookError(messages::tooManyStrings(file, limits.sharedStrings));
        strings.append(readRichText(xml));
    }
    return strings;
}

// Walks the rows and cells in the part's order, keeping the current row and column so that
// elements without a position can be placed.
SheetText readSheet(
    const QByteArray& bytes, const SheetContext& context, const ReadLimits& limits, const QString& file)
{
    SheetText sheet;
    PartXml xml(bytes, file);
    int row = 0;
    int column = 0;
    qint64 rows = 0;
    bool inData = false;
    for (auto token = xml.next(); token != QXmlStreamReader::EndDocument; token = xml.next()) {
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("sheetData"))
                break; // what follows (merged cells, page set-up…) holds no values
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("sheetData")) {
            inData = true;
        } else if (name == QLatin1String("row") && inData) {
            // A row without its number follows the one before it.
            const QString number = xml.attribute(QLatin1String("r"));
            bool ok = true;
            // After a row numbered 5, one without a number is row 6.
            row = number.isEmpty() ? row + 1 : number.toInt(&ok);
            if (!ok || row < 1 || row > kMaxRow)
                xml.fail();
            // This counts row elements, not row numbers: a single row numbered 1000 counts as one.
            if (++rows > limits.rows)
                throw WorkbookError(messages::tooManyRows(file, limits.rows));
            sheet.noteRow(row);
            column = 0;
        } else if (name == QLatin1String("c") && inData && row > 0) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = valueOf(attributes, QLatin1String("r"));
            if (reference.isEmpty()) {
                ++column; // a cell without its reference follows the one before it
            } else {
                int referencedRow = 0;
                if (!parseReference(reference, column, referencedRow))
                    xml.fail();
                // A reference may leave the row out, but one that names another row contradicts
                // the element it stands in.
                if (referencedRow != 0 && referencedRow != row)
                    xml.fail();
            }
            // Only the counting above can get here, since parseReference rejects larger columns
            // itself.
            if (column > kMaxColumn)
                xml.fail();
            RawCell cell;
            // Owns the characters that cell.type views while the loop below moves the reader on.
            const QString type = valueOf(attributes, QLatin1String("t")).toString();
            cell.type = type;
            cell.style = valueOf(attributes, QLatin1String("s")).toInt();
            // Each branch consumes its child up to the child's end tag, so the end of a "c" seen
            // here is the cell's own.
            for (auto inner = xml.next();
                 !(inner == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"));
                 inner = xml.next()) {
                if (inner == QXmlStreamReader::EndDocument)
                    xml.fail();
                if (inner != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    cell.value = xml.text();
                } else if (xml.name() == QLatin1String("is")) {
                    cell.inlineText = readRichText(xml);
                } else {
                    xml.skip(); // the formula itself, extensions
                }
            }
            // Cells further right are left out without an error, unlike surplus rows. Their
            // content is still read above, to bring the reader to the cell's end.
            if (column <= limits.columns)
                sheet.add(row, column, cellText(cell, context, xml));
        }
    }
    sheet.finish();
    return sheet;
}

} // namespace workbook::xlsx
