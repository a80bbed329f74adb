#pragma once

#include <QDomNode>
#include <QString>

namespace cryptoservice {

// The lookups every reply reading goes through.

// The first child node whose name equals `name` exactly; a null node when there is none.
QDomNode FindChildByName(const QDomNode& element, const QString& name);

// The first child node with an attribute named "Oid" (any letter case) whose value equals `oid`
// exactly; a null node when there is none.
QDomNode FindChildByOid(const QDomNode& element, const QString& oid);

// The value of the element's first child node without line feeds and tabs at its start and end
// (blanks and carriage returns stay); empty for a null node or one without children.
QString ElementText(const QDomNode& element);

} // namespace cryptoservice
