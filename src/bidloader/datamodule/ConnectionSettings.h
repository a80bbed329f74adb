#pragma once

#include "components/pathloader/zkrPathLoader.h"
#include "soap/ProxySettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the connect command reads before it asks the service locator: the section "PathLoader" of
// the program's ini file, and the proxy triple from the per-user ini file when the user may set the
// proxy, else from the program's ini file.
struct ConnectionSettings {
    QString MenuID;
    bool AllowSetProxy = true;
    pathloader::TPathLoader::TPathLoaderURLType PathLoaderURLType = pathloader::TPathLoader::plDefault;
    // The configured locator addresses; only a custom URL type has them (the others keep the
    // component's own list).
    std::optional<QStringList> PathLoaderURL;
    soap::TProxySettings proxy;
};

// Reads both files; a missing file or key reads as its default. userIniFile is asked only when the
// proxy comes from the per-user file. Throws platform::IniFileError when a file cannot be read.
ConnectionSettings readConnectionSettings(
    const QString& programIniFile, const std::function<QString()>& userIniFile);

// Splits a list of items separated by ";" and by blanks; an item may be enclosed in double quotes
// (then it may hold blanks and ";", and a doubled quote stands for one). Blanks around a ";" belong
// to it, a run of blanks yields no empty item, and a ";" at the very end yields a last empty item.
QStringList splitDelimitedText(const QString& text);

// The advice shown when asking the service locator failed: by the HTTP status the failure carries,
// else by the status number its text names, else the text itself.
QString locateErrorMessage(int httpStatus, const QString& text);
