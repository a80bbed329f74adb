#pragma once

#include <QString>

// The per-user folder of a program and what lies in it: the updater copy and the per-user settings
// file. Program file names carry no ".exe" here; one that does loses it for the module name.
namespace update {

// The updater shipped beside the program, and its copy in the per-user folder.
inline constexpr char shippedUpdaterName[] = "_Novex";
inline constexpr char updaterName[] = "Novex";

// The file name of the program at appPath without ".exe".
QString moduleNameOf(const QString& appPath);
// The user's application-data folder followed by "ZOKR" and the module name.
QString userModuleDir(const QString& moduleName);
// The path with the extension of its file name replaced by `extension` (".ini"), or added when it has none.
QString withExtension(const QString& path, const QString& extension);

// Local mode: "<program>.loc" lies beside the program.
bool isLocalMode(const QString& appPath);
// The per-user settings file: "<program>.ini" beside the program in local mode, else in the
// per-user folder.
QString userIniPath(const QString& appPath);
// Outside local mode: makes the per-user folder and copies the shipped updater into it, replacing
// an older copy. Failures leave things as they are.
void prepareUpdaterCopy(const QString& appPath);

} // namespace update
