/*
 * Reads the home folder and the XDG variables into one BrowserFolders value. The home folder is
 * read first because two of the defaults are built on it.
 */
#include "components/pathloader/BrowserFolders.h"

#include <QDir>

namespace pathloader {
namespace {

// The XDG rule: an unset or empty variable, or one holding a relative path, means the default.
QString absoluteFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable reads as an empty string, which is not an absolute path, so this one test
    // covers unset, empty and relative values.
    return QDir::isAbsolutePath(value) ? value : fallback;
}

QStringList absoluteFolders(const char* variable, const QStringList& fallback)
{
    QStringList folders;
    // Order is kept and bad entries are dropped singly: "/a::b:/c" gives "/a" and "/c". The
    // fallback applies only when nothing is left.
    for (const QString& folder : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    }
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

BrowserFolders BrowserFolders::fromEnvironment()
{
    BrowserFolders folders;
    folders.home = QDir::homePath();
    folders.configHome = absoluteFolder("XDG_CONFIG_HOME", folders.home + QLatin1String("/.config"));
    folders.configDirs = absoluteFolders("XDG_CONFIG_DIRS", { QStringLiteral("/etc/xdg") });
    folders.dataHome = absoluteFolder("XDG_DATA_HOME", folders.home + QLatin1String("/.local/share"));
    folders.dataDirs = absoluteFolders(
        "XDG_DATA_DIRS", { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") });
    folders.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
    return folders;
}

} // namespace pathloader
