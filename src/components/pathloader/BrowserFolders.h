#pragma once

#include <QString>
#include <QStringList>

namespace pathloader {

// The folders where the user's browsers and the desktop keep their settings: the home folder and the
// XDG base folders. Taken from the environment in the program; tests fill them with temporary folders
// so that no real home is ever read.
struct BrowserFolders {
    QString home;
    QString configHome; // XDG_CONFIG_HOME
    QStringList configDirs; // XDG_CONFIG_DIRS, most important first
    QString dataHome; // XDG_DATA_HOME
    QStringList dataDirs; // XDG_DATA_DIRS, most important first
    QStringList desktops; // XDG_CURRENT_DESKTOP, lower-cased, most important first

    // The folders of the running user, with the XDG defaults for unset or relative variables.
    static BrowserFolders fromEnvironment();
};

} // namespace pathloader
