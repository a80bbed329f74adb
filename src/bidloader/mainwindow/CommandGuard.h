#pragma once

#include "platform/Error.h"

#include <functional>

// Ends the running command without a message: what a step raises when it has already told the user
// (or deliberately tells nothing) and nothing after it may run.
class CommandAborted : public platform::Error {
public:
    CommandAborted()
        : Error(QStringLiteral("command aborted"))
    {
    }
};

// Runs one user command at the boundary of the user interface: a CommandAborted ends it quietly,
// any other failure ends it with the application's default error box. Nothing escapes into Qt's
// event dispatch.
void runGuarded(const std::function<void()>& command);
