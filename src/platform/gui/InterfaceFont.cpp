#include "platform/gui/InterfaceFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

QFont interfaceFont(int pointSize)
{
    const QString tahoma = QStringLiteral("Tahoma");
    const QStringList substitutes { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") };
    QFont::insertSubstitutions(tahoma, substitutes);
    // A font of a family that is not installed is looked up through the system's fallback search,
    // for every style and script, before its substitute is taken; naming the installed family
    // itself draws the same and spares that search.
    const QStringList installed = QFontDatabase::families();
    QString family = tahoma;
    if (!installed.contains(tahoma, Qt::CaseInsensitive)) {
        for (const QString& substitute : substitutes) {
            if (installed.contains(substitute, Qt::CaseInsensitive)) {
                family = substitute;
                break;
            }
        }
    }
    return QFont(family, pointSize);
}

} // namespace platform
