#pragma once

#include <functional>

// The one way the bid loader asks the application to end: the program's message loop ends once the
// running command has returned.
namespace program {

void terminate();

// Test hook: when set, terminate() calls it instead of ending the message loop.
using TerminateHook = std::function<void()>;
void setTerminateHook(TerminateHook hook);

} // namespace program
