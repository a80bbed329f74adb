#pragma once

#include "workbook/ReadLimits.h"
#include "workbook/SheetText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The parts of an .xlsx package that reading its first sheet as text needs, each read from its XML
// by QXmlStreamReader. A part that is not well-formed XML, or that carries a document type
// declaration (which a workbook never has, and through which entities would be read), makes the
// workbook damaged. Elements are matched by local name, so writers that use namespace prefixes are
// read alike. `file` names the workbook in messages.
namespace workbook::xlsx {

struct Relationship {
    QString id;
    QString type; // its last path segment: "officeDocument", "worksheet", "sharedStrings", "styles"…
    QString target; // the part's name in the package, resolved against the source part
};

// The relationships of the part `source` ("" for the package), from the bytes of its .rels part.
// External targets are left out.
QList<Relationship> readRelationships(const QByteArray& xml, const QString& source, const QString& file);
// The name of the .rels part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString relationshipsPart(const QString& source);

struct WorkbookInfo {
    bool isWorkbook = false;
    bool date1904 = false;
    QStringList sheetIds; // relationship ids of the sheets, in the workbook's order
};
WorkbookInfo readWorkbook(const QByteArray& xml, const QString& file);

// For each cell format (the `s` index of a cell), whether it shows a date or time.
std::vector<bool> readDateStyles(const QByteArray& xml, const QString& file);

QStringList readSharedStrings(const QByteArray& xml, const ReadLimits& limits, const QString& file);

struct SheetContext {
    const QStringList& sharedStrings;
    const std::vector<bool>& dateStyles;
    bool date1904 = false;
};
SheetText readSheet(
    const QByteArray& xml, const SheetContext& context, const ReadLimits& limits, const QString& file);

} // namespace workbook::xlsx
