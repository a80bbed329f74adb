#include "updater/UpdaterFolders.h"

#include <QStandardPaths>

UpdaterFolders UpdaterFolders::standard()
{
    return { QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) };
}
