#pragma once

#include <QString>

// Runs the downloaded installer silently into the program folder and waits for it, with no time
// limit. It runs only when its code signature is accepted, from a private copy under cacheFolder
// that is removed afterwards. The answer is whether it ran and ended with exit code 0; reason says
// why not.
bool runInstaller(const QString& downloadedFile, const QString& installerName, const QString& programFolder,
    const QString& cacheFolder, QString* reason);
