#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace platform {

// What one request to the desktop asked for; tests read these back.
struct DesktopRequest {
    enum class Kind { OpenFile, OpenUrl, StartProgram };
    Kind kind = Kind::OpenFile;
    QString target; // file path, URL or program
    QStringList arguments;
    QString workingDirectory;
    // The started program's environment (programs only); the inherited one unless the caller gave
    // its own.
    QProcessEnvironment environment { QProcessEnvironment::InheritFromParent };
};

// The shell: opens a file with the program the desktop associates with it, a web or mail link with
// the user's browser or mail program, or starts a program detached. Every argument travels on its
// own; nothing ever goes through a shell command line.
class Desktop {
public:
    // A local file that exists; false when it is missing or the desktop could not open it.
    static bool openFile(const QString& path);
    // Only http, https and mailto links open; any other scheme is refused with false.
    static bool openUrl(const QUrl& url);
    static bool startProgram(
        const QString& program, const QStringList& arguments, const QString& workingDirectory = {});
    // The same, the program getting `environment` in place of this process's own.
    static bool startProgram(const QString& program, const QStringList& arguments,
        const QString& workingDirectory, const QProcessEnvironment& environment);

    static bool isOpenableLink(const QUrl& url);

    // Test hook: when set, every request goes to the hook, which returns the outcome.
    using Hook = std::function<bool(const DesktopRequest&)>;
    static void setHook(Hook hook);
};

} // namespace platform
