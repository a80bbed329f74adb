#pragma once

#include <QString>

namespace platform {

// The folders the program takes from the system, without a trailing separator.
class SpecialFolders {
public:
    // The folder of the running executable.
    static QString programFolder();
    // The user's application-data folder (shared by the programs of the user).
    static QString applicationData();
    static QString documents();
    static QString cache();
};

} // namespace platform
