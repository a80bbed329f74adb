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
};

// The only way the program asks for a file name. An empty result means the user cancelled.
class FileDialog {
public:
    static QString getOpenFileName(
        QWidget* parent, const QString& caption, const QString& directory = {}, const QString& filter = {});
    static QString getSaveFileName(
        QWidget* parent, const QString& caption, const QString& directory = {}, const QString& filter = {});

    // Test hook: when set, every dialog goes to the hook, which returns the chosen path.
    using Hook = std::function<QString(const FileDialogRequest&)>;
    static void setHook(Hook hook);
};

} // namespace platform
