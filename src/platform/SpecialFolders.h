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

    // Tests: the program folder is this folder instead (empty: the executable's folder again), so a
    // test that puts the program's own files there never writes beside the shared test programs.
    static void setProgramFolderForTesting(const QString& folder);
};

} // namespace platform
