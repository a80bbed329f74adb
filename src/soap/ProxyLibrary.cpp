#include "soap/ProxyLibrary.h"

#include "platform/LoadedLibrary.h"

namespace soap {
namespace {

// The library's name for the loader: its ABI has kept this name since version 0.4.
constexpr const char* kLibraryName = "libproxy.so.1";

ProxyLibrary load()
{
    const platform::LoadedLibrary library(kLibraryName);
    ProxyLibrary proxy {};
    library.resolve("px_proxy_factory_new", proxy.factory_new);
    library.resolve("px_proxy_factory_get_proxies", proxy.factory_get_proxies);
    library.resolve("px_proxy_factory_free", proxy.factory_free);
    library.resolveOptional("px_proxy_factory_free_proxies", proxy.factory_free_proxies);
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
