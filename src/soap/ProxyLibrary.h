#pragma once

struct pxProxyFactory_;

namespace soap {

// The libproxy functions the system-proxy query uses. The library is opened on the first query,
// not with the program: with its configuration modules it would lengthen every start-up.
struct ProxyLibrary {
    using Factory = pxProxyFactory_;

    Factory* (*factory_new)();
    // A null-terminated array of proxy URLs for the URL, "direct://" for none.
    char** (*factory_get_proxies)(Factory* factory, const char* url);
    // Frees an answer of factory_get_proxies; missing before libproxy 0.4.16, where the caller frees
    // every string and the array itself.
    void (*factory_free_proxies)(char** proxies);
    void (*factory_free)(Factory* factory);

    // The library, opened on the first use; throws platform::Error naming the library and the
    // loader's reason when it cannot be opened or lacks a function.
    static const ProxyLibrary& get();
};

} // namespace soap
