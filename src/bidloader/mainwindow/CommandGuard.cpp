#include "bidloader/mainwindow/CommandGuard.h"

#include "platform/gui/MessageBox.h"

void runGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const CommandAborted&) {
        // The command has ended on purpose; the user has been told what there was to tell.
    } catch (const std::exception& error) {
        platform::MessageBox::showError(platform::messageOf(error));
    }
}
