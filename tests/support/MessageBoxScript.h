#pragma once

#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageBox.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace testsupport {

// Scripted answers for message boxes. While a script lives, every box the code shows is recorded
// and answered with the next queued answer; a box with no answer left fails the running test at
// once and is answered with its escape button, so nothing ever blocks. Destroying the script
// puts the strict hook back, and fails the running test when an answer was never used.
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    MessageBoxScript& answer(platform::MsgResult result, int times = 1);

    const QList<platform::MessageRequest>& shown() const { return m_shown; }
    QStringList texts() const;
    int unanswered() const { return static_cast<int>(m_answers.size()); }

private:
    QQueue<platform::MsgResult> m_answers;
    QList<platform::MessageRequest> m_shown;
};

// Scripted paths for open and save dialogs, with the same rules (an empty path is a cancel; an
// unused path fails the test).
class FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    FileDialogScript& answer(const QString& path);
    const QList<platform::FileDialogRequest>& shown() const { return m_shown; }

private:
    QQueue<QString> m_answers;
    QList<platform::FileDialogRequest> m_shown;
};

// Hooks that fail the running test on any unscripted box, file dialog or desktop request (opening a
// file or link, starting a program); HV_TEST_MAIN installs them. A test that means to reach the real
// desktop clears the desktop hook itself and calls this again in cleanup().
void installStrictHooks();

} // namespace testsupport

// Readable values in QCOMPARE failures.
namespace platform {
char* toString(MsgIcon icon);
char* toString(MsgButtons buttons);
char* toString(MsgResult result);
} // namespace platform
