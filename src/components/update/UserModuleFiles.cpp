/*
 * Works out where a program's per-user files lie and puts the updater copy there. Both the
 * settings path and the copying ask isLocalMode first, and both build the folder from the
 * program's file name.
 */
#include "components/update/UserModuleFiles.h"

#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace update {

QString moduleNameOf(const QString& appPath)
{
    QString name = QFileInfo(appPath).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString userModuleDir(const QString& moduleName)
{
    return platform::SpecialFolders::applicationData() + QStringLiteral("/ZOKR/") + moduleName;
}

QString withExtension(const QString& path, const QString& extension)
{
    // Only a dot in the file name counts: "/opt/app.d/trader" has its dot before nameStart and
    // becomes "/opt/app.d/trader.ini".
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot >= nameStart ? path.left(dot) : path) + extension;
}

bool isLocalMode(const QString& appPath)
{
    return QFileInfo::exists(withExtension(appPath, QStringLiteral(".loc")));
}

QString userIniPath(const QString& appPath)
{
    if (isLocalMode(appPath))
        return withExtension(appPath, QStringLiteral(".ini"));
    return userModuleDir(moduleNameOf(appPath)) + u'/'
        + withExtension(QFileInfo(appPath).fileName(), QStringLiteral(".ini"));
}

void prepareUpdaterCopy(const QString& appPath)
{
    if (isLocalMode(appPath))
        return;
    const QString folder = userModuleDir(moduleNameOf(appPath));
    if (!QDir().mkpath(folder))
        return;
    const QString shipped = QFileInfo(appPath).absolutePath() + u'/' + QLatin1String(shippedUpdaterName);
    const QString copy = folder + u'/' + QLatin1String(updaterName);
    // Tested before the removal below, so a missing shipped updater leaves the older copy in
    // place.
    if (!QFileInfo::exists(shipped))
        return;
    // QFile::copy does not overwrite an existing file, so the old copy must go first.
    QFile::remove(copy);
    QFile::copy(shipped, copy);
}

} // namespace update
