/*
 * Returns standard folders as cleaned paths, taken from Qt's standard locations or, for the
 * program folder, from the executable's place or a test override.
 */
#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

QString writable(QStandardPaths::StandardLocation location)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

QString& programFolderOverride()
{
    // Shared by the whole process without a lock, so set it before other threads ask.
    static QString folder;
    return folder;
}

} // namespace

void SpecialFolders::setProgramFolderForTesting(const QString& folder)
{
    programFolderOverride() = folder;
}

QString SpecialFolders::programFolder()
{
    if (!programFolderOverride().isEmpty())
        return QDir::cleanPath(programFolderOverride());
    // Needs an existing QCoreApplication; the override does not.
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString SpecialFolders::applicationData()
{
    return writable(QStandardPaths::GenericDataLocation);
}

QString SpecialFolders::documents()
{
    return writable(QStandardPaths::DocumentsLocation);
}

QString SpecialFolders::cache()
{
    return writable(QStandardPaths::CacheLocation);
}

} // namespace platform
