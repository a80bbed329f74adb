#include "soap/ProxyLibrary.h"

#include "platform/Error.h"

#include <dlfcn.h>

#include <string>

namespace soap {
namespace {

// The library's name for the loader: its ABI has kept this name since version 0.4.
constexpr const char* kLibraryName = "libproxy.so.1";

[[noreturn]] void fail(const std::string& message)
{
    throw platform::Error(QString::fromStdString(message));
}

std::string loaderError()
{
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

template<typename Function> void resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        fail(std::string(kLibraryName) + " lacks " + name + ": " + loaderError());
}

ProxyLibrary load()
{
    // Never closed: the modules it loads register themselves for the life of the process.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        fail(std::string("cannot load ") + kLibraryName + ": " + loaderError());
    ProxyLibrary proxy {};
    resolve(library, "px_proxy_factory_new", proxy.factory_new);
    resolve(library, "px_proxy_factory_get_proxies", proxy.factory_get_proxies);
    resolve(library, "px_proxy_factory_free", proxy.factory_free);
    proxy.factory_free_proxies = reinterpret_cast<decltype(proxy.factory_free_proxies)>(
        dlsym(library, "px_proxy_factory_free_proxies"));
    return proxy;
}

} // namespace

const ProxyLibrary& ProxyLibrary::get()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const ProxyLibrary proxy = load();
    return proxy;
}

} // namespace soap
