/*
 * Opens a library in the constructor and looks up its symbols through address(), turning a failed
 * load or a missing required symbol into a platform::Error.
 */
#include "platform/LoadedLibrary.h"

#include "platform/Error.h"

#include <dlfcn.h>

namespace platform {
namespace {

[[noreturn]] void throwError(const std::string& message)
{
    throw Error(QString::fromStdString(message));
}

std::string loaderError()
{
    // dlerror() clears the pending message as it returns it, so one call is kept and tested for
    // null.
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

} // namespace

LoadedLibrary::LoadedLibrary(const char* name)
    : m_name(name)
    , m_handle(dlopen(name, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        throwError("cannot load " + m_name + ": " + loaderError());
}

void* LoadedLibrary::address(const char* symbol, bool required) const
{
    dlerror(); // a reason left from an earlier call would be taken for this one's
    void* found = dlsym(m_handle, symbol);
    if (!found && required)
        fail(std::string("lacks ") + symbol + ": " + loaderError());
    return found;
}

void LoadedLibrary::fail(const std::string& what) const
{
    throwError(m_name + " " + what);
}

} // namespace platform
