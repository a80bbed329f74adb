#pragma once

#include <QString>

// The folders Novex works in besides the program folder.
struct UpdaterFolders {
    QString documents; // where the installer is downloaded
    QString cache; // parent of the private folders the verified installer runs from

    // The user's Documents and cache folders.
    static UpdaterFolders standard();
};
