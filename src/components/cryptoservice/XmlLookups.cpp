/*
 * Finds direct children of a reply element by name or by Oid and takes out their text. A miss is a
 * null node, which may go straight into the next lookup or into ElementText, so a chain over a
 * missing element ends in an empty string instead of a failure.
 */
#include "components/cryptoservice/XmlLookups.h"

#include <QDomNamedNodeMap>

namespace cryptoservice {
namespace {

bool isTrimmed(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

bool hasOid(const QDomNode& node, const QString& oid)
{
    // Nodes that are not elements, such as text between tags, have no attributes and so never
    // match.
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        if (attribute.nodeName().compare(QLatin1String("Oid"), Qt::CaseInsensitive) == 0
            && attribute.nodeValue() == oid)
            return true;
    }
    return false;
}

} // namespace

QDomNode FindChildByName(const QDomNode& element, const QString& name)
{
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeName() == name)
            return child;
    }
    return {};
}

QDomNode FindChildByOid(const QDomNode& element, const QString& oid)
{
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (hasOid(child, oid))
            return child;
    }
    return {};
}

QString ElementText(const QDomNode& element)
{
    // Only the first child counts: if that is itself an element, its node value is empty and so is
    // the result.
    const QString value = element.firstChild().nodeValue();
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimmed(value[begin]))
        ++begin;
    while (end > begin && isTrimmed(value[end - 1]))
        --end;
    return value.mid(begin, end - begin);
}

} // namespace cryptoservice
