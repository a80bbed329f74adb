#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// What one box asked of the user; tests read these back.
struct MessageRequest {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool systemModal = false;
};

// The only way the program shows a message box. Texts are always plain text: server and
// transport messages must never be interpreted as markup.
class MessageBox {
public:
    static MsgResult show(QWidget* parent, const QString& text, const QString& caption = {},
        MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

    // A box above every window of the program (system-modal in the original sense).
    static MsgResult showSystemModal(
        const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);

    // The application's default error box: the failure's text under the application title,
    // error icon, OK.
    static void showError(const QString& text);

    // Test hook: when set, every box goes to the hook instead of the screen.
    using Hook = std::function<MsgResult(const MessageRequest&)>;
    static void setHook(Hook hook);
    static bool hasHook();

private:
    static MsgResult dispatch(QWidget* parent, const MessageRequest& request);
};

QString iconName(MsgIcon icon);
QString buttonsName(MsgButtons buttons);
QString resultName(MsgResult result);

} // namespace platform
