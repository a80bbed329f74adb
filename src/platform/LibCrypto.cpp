#include "platform/LibCrypto.h"

#include "platform/Error.h"

#include <dlfcn.h>

#include <string>

namespace ossl {
namespace {

// The library's name for the loader: the soname of OpenSSL 3, whose headers the program is built with.
constexpr const char* kLibraryName = "libcrypto.so.3";

[[noreturn]] void fail(const std::string& message)
{
    throw platform::Error(QString::fromStdString(message));
}

std::string loaderError()
{
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

template<typename Function>
void resolve(void* library, const char* libraryName, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        fail(std::string(libraryName) + " lacks " + name + ": " + loaderError());
}

} // namespace

Functions load(const char* libraryName)
{
    // Never closed: keys, certificates and their memory may outlive any point where closing would be safe.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        fail(std::string("cannot load ") + libraryName + ": " + loaderError());
    Functions table {};
#define HV_LIBCRYPTO_RESOLVE(name) resolve(library, libraryName, #name, table.name);
    HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_RESOLVE)
#undef HV_LIBCRYPTO_RESOLVE
    return table;
}

const Functions& functions()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const Functions table = load(kLibraryName);
    return table;
}

} // namespace ossl
