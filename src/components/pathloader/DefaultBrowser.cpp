#include "components/pathloader/DefaultBrowser.h"

#include "components/pathloader/SettingsFileReader.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pathloader {
namespace {

// mimeapps.list files, most important first: per folder, the desktop-specific files before the
// general one; the user's configuration, then the system's, then the (deprecated) data folders.
QStringList mimeappsFiles(const BrowserFolders& folders)
{
    QStringList searchFolders { folders.configHome };
    searchFolders += folders.configDirs;
    searchFolders.append(folders.dataHome + QLatin1String("/applications"));
    for (const QString& dataDir : folders.dataDirs)
        searchFolders.append(dataDir + QLatin1String("/applications"));

    QStringList files;
    for (const QString& folder : searchFolders) {
        if (folder.isEmpty())
            continue;
        for (const QString& desktop : folders.desktops)
            files.append(folder + u'/' + desktop + QLatin1String("-mimeapps.list"));
        files.append(folder + QLatin1String("/mimeapps.list"));
    }
    return files;
}

QStringList applicationFolders(const BrowserFolders& folders)
{
    QStringList result;
    if (!folders.dataHome.isEmpty())
        result.append(folders.dataHome + QLatin1String("/applications"));
    for (const QString& dataDir : folders.dataDirs)
        result.append(dataDir + QLatin1String("/applications"));
    return result;
}

// The first word of an Exec line; inside double quotes a backslash takes the next character as is.
QString firstExecWord(QStringView exec)
{
    exec = exec.trimmed();
    if (!exec.startsWith(u'"'))
        return exec.first(exec.indexOf(u' ') < 0 ? exec.size() : exec.indexOf(u' ')).toString();
    QString word;
    for (qsizetype i = 1; i < exec.size(); ++i) {
        if (exec[i] == u'"')
            return word;
        if (exec[i] == u'\\' && i + 1 < exec.size())
            ++i;
        word.append(exec[i]);
    }
    return {}; // no closing quote: not a valid Exec line
}

} // namespace

QString desktopEntryPath(const BrowserFolders& folders, const QString& desktopId)
{
    // A desktop entry id is a plain file name; anything that could leave the folder is not one.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return {};
    for (const QString& folder : applicationFolders(folders)) {
        const QString path = folder + u'/' + desktopId;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString defaultBrowserDesktopId(const BrowserFolders& folders)
{
    for (const QString& file : mimeappsFiles(folders)) {
        const std::optional<QByteArray> content = readSettingsFile(file);
        if (!content)
            continue;
        const QString handlers = platform::IniFile::fromContent(*content).readString(
            QStringLiteral("Default Applications"), QStringLiteral("x-scheme-handler/http"));
        for (const QString& id : handlers.split(u';', Qt::SkipEmptyParts)) {
            if (!desktopEntryPath(folders, id.trimmed()).isEmpty())
                return id.trimmed();
        }
    }
    return {};
}

QString desktopEntryProgram(const QString& entryPath)
{
    const std::optional<QByteArray> content = readSettingsFile(entryPath);
    if (!content)
        return {};
    const QString exec = platform::IniFile::fromContent(*content).readString(
        QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
    const QString program = firstExecWord(exec);
    if (program.isEmpty() || QDir::isAbsolutePath(program))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

} // namespace pathloader
