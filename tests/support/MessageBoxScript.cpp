/*
 * Answers message boxes and file dialogs from a prepared queue, so code under test can run without
 * anyone at the screen. While a script lives, its hook records each request and takes the next
 * answer. With no answer left, or no script at all after installStrictHooks(), the request fails
 * the running test and gets a harmless reply. Destroying a script puts the failing hook back and
 * reports leftover answers.
 */
#include "MessageBoxScript.h"

#include "platform/gui/Desktop.h"

#include <QTest>

namespace testsupport {
namespace {

platform::MsgResult escapeAnswer(platform::MsgButtons buttons)
{
    // Picks the answer that declines where there is one; a box with just OK can return nothing
    // else.
    switch (buttons) {
    case platform::MsgButtons::Ok: return platform::MsgResult::Ok;
    case platform::MsgButtons::YesNo: return platform::MsgResult::No;
    default: return platform::MsgResult::Cancel;
    }
}

platform::MsgResult failOnBox(const platform::MessageRequest& request)
{
    // One arg() call fills all three places in a single pass, so a "%1" inside the caption or text
    // is left as it is.
    const QByteArray what = QStringLiteral("unscripted message box [%1] \"%2\": %3")
                                .arg(platform::iconName(request.icon), request.caption, request.text)
                                .toUtf8();
    // qFail() records the failure and returns, so the code that asked for the box goes on and
    // still needs an answer.
    QTest::qFail(what.constData(), __FILE__, __LINE__);
    return escapeAnswer(request.buttons);
}

QString failOnDialog(const platform::FileDialogRequest& request)
{
    const QByteArray what = QStringLiteral("unscripted file dialog \"%1\"").arg(request.caption).toUtf8();
    QTest::qFail(what.constData(), __FILE__, __LINE__);
    return {};
}

bool failOnDesktop(const platform::DesktopRequest& request)
{
    const QByteArray what
        = QStringLiteral("unscripted desktop request for \"%1\"").arg(request.target).toUtf8();
    QTest::qFail(what.constData(), __FILE__, __LINE__);
    return false;
}

// A script whose answers were not all taken expected a box or dialog the code never showed: that
// fails the running test (unless it has already failed for its own reason).
void failOnUnused(qsizetype unused, const char* what)
{
    // currentTestFunction() is null outside a running test, where there is nothing to fail.
    if (unused == 0 || !QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    const QByteArray message = QByteArray::number(unused) + " scripted " + what + " answer(s) never used";
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

} // namespace

MessageBoxScript::MessageBoxScript()
{
    // The hook captures `this`, so the destructor has to replace it. There is one hook at a time:
    // a second script takes over from the first.
    platform::MessageBox::setHook([this](const platform::MessageRequest& request) {
        // Recorded before the queue is checked, so texts() includes unscripted boxes too.
        m_shown.append(request);
        if (m_answers.isEmpty())
            return failOnBox(request);
        return m_answers.dequeue();
    });
}

MessageBoxScript::~MessageBoxScript()
{
    // Installs the failing hook, not whichever one was set before this script.
    platform::MessageBox::setHook(failOnBox);
    failOnUnused(m_answers.size(), "message-box");
}

MessageBoxScript& MessageBoxScript::answer(platform::MsgResult result, int times)
{
    // Answers are used in the order given: answer(No, 2).answer(Cancel) yields No, No, Cancel. A
    // count of 0 or less adds nothing.
    for (int i = 0; i < times; ++i)
        m_answers.enqueue(result);
    return *this;
}

QStringList MessageBoxScript::texts() const
{
    QStringList list;
    for (const auto& box : m_shown)
        list.append(box.text);
    return list;
}

FileDialogScript::FileDialogScript()
{
    platform::FileDialog::setHook([this](const platform::FileDialogRequest& request) {
        m_shown.append(request);
        if (m_answers.isEmpty())
            return failOnDialog(request);
        return m_answers.dequeue();
    });
}

FileDialogScript::~FileDialogScript()
{
    platform::FileDialog::setHook(failOnDialog);
    failOnUnused(m_answers.size(), "file-dialog");
}

FileDialogScript& FileDialogScript::answer(const QString& path)
{
    // Each call covers one dialog.
    m_answers.enqueue(path);
    return *this;
}

void installStrictHooks()
{
    // Scripts created later replace their own hook and restore this same one when they end, so the
    // strictness outlasts them.
    platform::MessageBox::setHook(failOnBox);
    platform::FileDialog::setHook(failOnDialog);
    platform::Desktop::setHook(failOnDesktop);
}

} // namespace testsupport

namespace platform {

// Qt Test finds these overloads by argument type, so they must be in the enums' namespace. It
// frees the result with delete[], which matches qstrdup(); the copy is needed because the
// temporary byte array dies on return.
char* toString(MsgIcon icon)
{
    return qstrdup(iconName(icon).toUtf8().constData());
}

char* toString(MsgButtons buttons)
{
    return qstrdup(buttonsName(buttons).toUtf8().constData());
}

char* toString(MsgResult result)
{
    return qstrdup(resultName(result).toUtf8().constData());
}

} // namespace platform
