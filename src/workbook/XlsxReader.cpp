#include "workbook/XlsxReader.h"

#include "workbook/WorkbookError.h"
#include "workbook/XlsxParts.h"
#include "workbook/ZipArchive.h"

namespace workbook {
namespace {

// The target of the first relationship of that type, or "".
QString targetOf(const QList<xlsx::Relationship>& relationships, QLatin1StringView type)
{
    for (const xlsx::Relationship& r : relationships)
        if (r.type == type)
            return r.target;
    return {};
}

QList<xlsx::Relationship> relationshipsOf(const ZipArchive& zip, const QString& source, const QString& file)
{
    const QString part = xlsx::relationshipsPart(source);
    return zip.contains(part) ? xlsx::readRelationships(zip.read(part), source, file)
                              : QList<xlsx::Relationship>();
}

} // namespace

SheetText readXlsx(const QByteArray& bytes, const ReadLimits& limits, const QString& file)
{
    const ZipArchive zip(bytes, limits, file);
    // The main part through the package's relationships; a package without them is read where every
    // writer puts it.
    QString workbookPart = targetOf(relationshipsOf(zip, QString(), file), QLatin1String("officeDocument"));
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!zip.contains(workbookPart))
        throw WorkbookError(messages::notAWorkbook(file));
    const xlsx::WorkbookInfo info = xlsx::readWorkbook(zip.read(workbookPart), file);
    if (!info.isWorkbook) // a document or a presentation
        throw WorkbookError(messages::notAWorkbook(file));

    const QList<xlsx::Relationship> relationships = relationshipsOf(zip, workbookPart, file);
    // The first sheet in the workbook's order that is a worksheet (a chart sheet holds no cells).
    QString sheetPart;
    for (const QString& id : info.sheetIds) {
        for (const xlsx::Relationship& r : relationships)
            if (r.id == id && r.type == QLatin1String("worksheet"))
                sheetPart = r.target;
        if (!sheetPart.isEmpty())
            break;
    }
    if (sheetPart.isEmpty() || !zip.contains(sheetPart))
        throw WorkbookError(messages::damaged(file));

    const QString stringsPart = targetOf(relationships, QLatin1String("sharedStrings"));
    const QStringList strings = zip.contains(stringsPart)
        ? xlsx::readSharedStrings(zip.read(stringsPart), limits, file)
        : QStringList();
    const QString stylesPart = targetOf(relationships, QLatin1String("styles"));
    const std::vector<bool> dateStyles
        = zip.contains(stylesPart) ? xlsx::readDateStyles(zip.read(stylesPart), file) : std::vector<bool>();
    return xlsx::readSheet(zip.read(sheetPart), { strings, dateStyles, info.date1904 }, limits, file);
}

} // namespace workbook
