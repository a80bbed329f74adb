#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// What one open or save dialog asked; tests read these back.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString caption;
    QString directory;
    QString filter;
    // Whether the save dialog itself asks before an existing file is replaced.
    bool confirmsOverwrite = true;
};

// Who asks before a save replaces an existing file: the dialog, about the name picked in it, or the
// caller, which saves under a name of its own making and asks about that one.
enum class OverwriteQuestion { ByDialog, ByCaller };

// The only way the program asks for a file name. An empty result means the user cancelled.
class FileDialog {
public:
    static QString getOpenFileName(
        QWidget* parent, const QString& caption, const QString& directory = {}, const QString& filter = {});
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory = {},
        const QString& filter = {}, OverwriteQuestion overwrite = OverwriteQuestion::ByDialog);

    // Test hook: when set, every dialog goes to the hook, which returns the chosen path.
    using Hook = std::function<QString(const FileDialogRequest&)>;
    static void setHook(Hook hook);
};

} // namespace platform
