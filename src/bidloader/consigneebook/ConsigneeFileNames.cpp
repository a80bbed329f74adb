#include "bidloader/consigneebook/ConsigneeFileNames.h"

namespace consigneebook {
namespace {

// The path without the extension of its file name.
QString withoutExtension(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > nameStart ? path.left(dot) : path;
}

} // namespace

QString exportFileName(const QString& chosen)
{
    return withoutExtension(chosen) + QLatin1String(".xlsx");
}

QString errorWorkbookPath(const QString& source)
{
    return withoutExtension(source) + QLatin1String("_Errors.xlsx");
}

} // namespace consigneebook
