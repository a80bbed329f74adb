/*
 * Compares two XML documents as trees and reports the first difference. A streaming reader turns
 * each document into nested elements whose names and prefixed attribute values are already
 * expanded with their namespace URIs, so the comparison needs no prefix lookups. The two trees are
 * then walked together, depth first, and the walk stops at the first mismatch, leaving its path,
 * lines and wording in the result. A document that cannot be parsed is reported in the same result
 * before any tree is compared.
 */
#include "XmlCompare.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace testsupport {
namespace {

struct Element {
    QString name; // "{namespace}local"
    QString localName;
    QMap<QString, QString> attributes; // "{namespace}local" -> value with qualified names resolved
    QString text; // non-blank text directly inside, joined
    QList<Element> children;
    qint64 line = 0;
};

// Either `error` is empty and `root` is complete, or `error` is set and `root` must not be
// compared.
struct Parsed {
    Element root;
    QString error;
    qint64 errorLine = 0;
};

QString expanded(QStringView namespaceUri, QStringView localName)
{
    return namespaceUri.isEmpty()
        ? localName.toString()
        : QLatin1Char('{') + namespaceUri.toString() + QLatin1Char('}') + localName.toString();
}

// "prefix:rest" with a prefix in scope becomes "{uri}rest"; anything else stays as it is.
QString resolveQualifiedValue(const QString& value, const QXmlStreamNamespaceDeclarations& scope)
{
    // The part after the colon must start with a letter or underscore, so "12:30" or a value with
    // "//" after the colon is left alone. Brackets and commas are allowed for array types such as
    // "xsd:string[3]".
    static const QRegularExpression qualified(
        QStringLiteral("^([A-Za-z_][\\w.-]*):([A-Za-z_][\\w.\\-\\[\\],]*)$"));
    const QRegularExpressionMatch match = qualified.match(value);
    if (!match.hasMatch())
        return value;
    // Searched from the back because inner declarations are appended last: a prefix declared again
    // on a nested element hides the outer one.
    for (auto it = scope.crbegin(); it != scope.crend(); ++it) {
        if (it->prefix() == match.captured(1))
            return expanded(it->namespaceUri(), match.capturedView(2));
    }
    return value;
}

// Builds the tree with a stack: a start tag pushes an element, and its end tag pops it and copies
// it into its parent, so children are complete and in document order when they are attached.
Parsed parse(const QByteArray& document)
{
    Parsed parsed;
    QXmlStreamReader reader(document);
    QList<Element> open;
    // Namespace declarations in scope, innermost last, with the depth that declared them.
    QXmlStreamNamespaceDeclarations scope;
    QList<qsizetype> scopeSizes;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The size is taken before this element's own declarations are added, so its end tag
            // can cut the scope back. With two declarations on the root and one on a child, the
            // sizes are 0 and 2, and the child's end leaves two. The declarations must be added
            // before the attributes are read, since an element's attributes may use prefixes it
            // declares itself.
            scopeSizes.append(scope.size());
            scope += reader.namespaceDeclarations();
            Element element;
            element.name = expanded(reader.namespaceUri(), reader.name());
            element.localName = reader.name().toString();
            element.line = reader.lineNumber();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.attributes.insert(expanded(attribute.namespaceUri(), attribute.name()),
                    resolveQualifiedValue(attribute.value().toString(), scope));
            open.append(element);
        } else if (reader.isEndElement()) {
            Element done = open.takeLast();
            scope.resize(scopeSizes.takeLast());
            if (open.isEmpty()) {
                parsed.root = done;
                haveRoot = true;
            } else {
                open.last().children.append(done);
            }
        } else if (reader.isCharacters() && !reader.isWhitespace() && !open.isEmpty()) {
            // Text may arrive in several pieces, for example around a comment or a child element,
            // so it is appended: "x", a child and "y" give "xy".
            open.last().text += reader.text();
        }
    }
    if (reader.hasError()) {
        parsed.error = reader.errorString();
        parsed.errorLine = reader.lineNumber();
    } else if (!haveRoot) {
        parsed.error = QStringLiteral("no root element");
    }
    return parsed;
}

// Shortens long text for the message only; the comparison has already used the whole strings.
QString quoted(const QString& text)
{
    constexpr int kShown = 80;
    return QLatin1Char('"') + (text.size() > kShown ? text.left(kShown) + QStringLiteral("…") : text)
        + QLatin1Char('"');
}

// Fills `result` with the first difference below `expected`/`actual`; false when one was found.
bool same(const Element& expected, const Element& actual, const QString& path, XmlComparison& result)
{
    // Records a mismatch at the current element and returns false, so a caller can return its
    // result directly. Outer calls pass that false on without calling it again, which keeps the
    // innermost path and lines.
    const auto differ = [&](const QString& what) {
        result.equal = false;
        result.path = path;
        result.expectedLine = expected.line;
        result.actualLine = actual.line;
        result.difference = what;
        return false;
    };
    if (expected.name != actual.name)
        return differ(QStringLiteral("element %1 expected, %2 found").arg(expected.name, actual.name));
    for (auto it = expected.attributes.cbegin(); it != expected.attributes.cend(); ++it) {
        const auto found = actual.attributes.constFind(it.key());
        if (found == actual.attributes.cend())
            return differ(QStringLiteral("attribute %1 missing").arg(it.key()));
        if (*found != *it)
            return differ(QStringLiteral("attribute %1: %2 expected, %3 found")
                              .arg(it.key(), quoted(*it), quoted(*found)));
    }
    for (auto it = actual.attributes.cbegin(); it != actual.attributes.cend(); ++it) {
        if (!expected.attributes.contains(it.key()))
            return differ(QStringLiteral("attribute %1 not expected").arg(it.key()));
    }
    if (expected.text != actual.text)
        return differ(
            QStringLiteral("text %1 expected, %2 found").arg(quoted(expected.text), quoted(actual.text)));

    // A child's step in the path carries an index only where siblings share its name.
    QMap<QString, int> total;
    // Counted over the expected siblings by local name: children item, item, note give the steps
    // "item[1]", "item[2]" and "note".
    for (const Element& child : expected.children)
        ++total[child.localName];
    QMap<QString, int> seen;
    // Children are paired by position, not searched for. With a, b, c expected and a, c found, the
    // second pair already fails as "b expected, c found"; the missing-element report below is
    // reached only when all the pairs match.
    const qsizetype common = qMin(expected.children.size(), actual.children.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Element& child = expected.children[i];
        const int index = ++seen[child.localName];
        const QString step = total[child.localName] > 1
            ? QStringLiteral("%1[%2]").arg(child.localName).arg(index)
            : child.localName;
        if (!same(child, actual.children[i], path + QLatin1Char('/') + step, result))
            return false;
    }
    if (expected.children.size() > common) {
        // The pairs before `common` matched, so this is the first child without a partner. The
        // path and lines recorded are the parent's; the child's own line goes into the text.
        const Element& missing = expected.children[common];
        return differ(QStringLiteral("element %1 (line %2 of the expected) missing")
                          .arg(missing.name)
                          .arg(missing.line));
    }
    if (actual.children.size() > common) {
        const Element& extra = actual.children[common];
        return differ(QStringLiteral("element %1 (line %2 of the actual) not expected")
                          .arg(extra.name)
                          .arg(extra.line));
    }
    return true;
}

} // namespace

// A line number of 0 means unknown and is left out, as when only one document failed to parse.
QString XmlComparison::message() const
{
    if (equal)
        return QStringLiteral("the documents are equal");
    QStringList lines;
    if (expectedLine > 0)
        lines.append(QStringLiteral("expected line %1").arg(expectedLine));
    if (actualLine > 0)
        lines.append(QStringLiteral("actual line %1").arg(actualLine));
    return path
        + (lines.isEmpty() ? QString() : QStringLiteral(" (") + lines.join(QStringLiteral(", ")) + ')')
        + QStringLiteral(": ") + difference;
}

XmlComparison compareXml(const QByteArray& expected, const QByteArray& actual)
{
    XmlComparison result;
    const Parsed left = parse(expected);
    const Parsed right = parse(actual);
    // The expected document is checked first, so when both are malformed the message names the
    // expected one.
    for (const bool isExpected : { true, false }) {
        const Parsed& parsed = isExpected ? left : right;
        if (!parsed.error.isEmpty()) {
            result.equal = false;
            result.path = QStringLiteral("/");
            (isExpected ? result.expectedLine : result.actualLine) = parsed.errorLine;
            result.difference
                = QStringLiteral("the %1 document is not well-formed: %2")
                      .arg(isExpected ? QStringLiteral("expected") : QStringLiteral("actual"), parsed.error);
            return result;
        }
    }
    // The return value is not needed: `result.equal` starts as true and is cleared when a
    // difference is recorded.
    same(left.root, right.root, QLatin1Char('/') + left.root.localName, result);
    return result;
}

} // namespace testsupport
