/*
 * Turns the program's own icon, button and result enums into Qt's and back, so callers need no Qt
 * message box types. The public show functions each build a MessageRequest and pass it to
 * dispatch, which gives it to the installed hook or runs a modal QMessageBox. The name functions
 * at the end turn the same enums into fixed strings.
 */
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {
namespace {

MessageBox::Hook& hookSlot()
{
    static MessageBox::Hook hook;
    return hook;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the enumeration; with no default label above, compilers can
    // warn when a new icon is left unmapped.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Maps the clicked button directly; the button set matters only when the value matches none of the
// cases. For example, 0 with YesNo gives No, while 0 with OkCancel gives Cancel.
MsgResult fromQt(int button, MsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    default: break;
    }
    // Closed by Esc or the title bar: the answer a Windows box gives in that case.
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    // This also covers AbortRetryIgnore, so a caller offering that set should be ready for Cancel
    // although the box has no such button.
    default: return MsgResult::Cancel;
    }
}

} // namespace

MsgResult MessageBox::show(
    QWidget* parent, const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons)
{
    return dispatch(parent, MessageRequest { caption, text, icon, buttons, false });
}

MsgResult MessageBox::showSystemModal(
    const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons)
{
    return dispatch(nullptr, MessageRequest { caption, text, icon, buttons, true });
}

void MessageBox::showError(const QString& text)
{
    // With no active window the parent is null and the box stands alone. The result is dropped
    // because OK is the only choice.
    dispatch(QApplication::activeWindow(),
        MessageRequest {
            QApplication::applicationDisplayName(), text, MsgIcon::Error, MsgButtons::Ok, false });
}

void MessageBox::setHook(Hook hook)
{
    hookSlot() = std::move(hook);
}

bool MessageBox::hasHook()
{
    return static_cast<bool>(hookSlot());
}

MsgResult MessageBox::dispatch(QWidget* parent, const MessageRequest& request)
{
    // The hook's answer is returned as it is, without a check that it belongs to the requested
    // buttons.
    if (hookSlot())
        return hookSlot()(request);

    QMessageBox box(qtIcon(request.icon), request.caption, request.text, qtButtons(request.buttons), parent);
    // Qt's default, AutoText, would render text that looks like HTML as rich text.
    box.setTextFormat(Qt::PlainText);
    // Modality and window flags have to be set before exec shows the box.
    if (request.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    // exec runs a nested event loop, so timers and queued events are still handled while the
    // caller waits here.
    return fromQt(box.exec(), request.buttons);
}

QString iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QStringLiteral("none");
    case MsgIcon::Information: return QStringLiteral("information");
    case MsgIcon::Warning: return QStringLiteral("warning");
    case MsgIcon::Error: return QStringLiteral("error");
    case MsgIcon::Question: return QStringLiteral("question");
    }
    // A value outside the enumeration gives a null string.
    return {};
}

QString buttonsName(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QStringLiteral("Ok");
    case MsgButtons::OkCancel: return QStringLiteral("OkCancel");
    case MsgButtons::YesNo: return QStringLiteral("YesNo");
    case MsgButtons::YesNoCancel: return QStringLiteral("YesNoCancel");
    case MsgButtons::RetryCancel: return QStringLiteral("RetryCancel");
    case MsgButtons::AbortRetryIgnore: return QStringLiteral("AbortRetryIgnore");
    }
    return {};
}

QString resultName(MsgResult result)
{
    switch (result) {
    case MsgResult::Ok: return QStringLiteral("Ok");
    case MsgResult::Cancel: return QStringLiteral("Cancel");
    case MsgResult::Yes: return QStringLiteral("Yes");
    case MsgResult::No: return QStringLiteral("No");
    case MsgResult::Retry: return QStringLiteral("Retry");
    case MsgResult::Abort: return QStringLiteral("Abort");
    case MsgResult::Ignore: return QStringLiteral("Ignore");
    }
    return {};
}

} // namespace platform
