#include "soap/CurlLibrary.h"

#include "platform/Error.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace soap {
namespace {

// The library's name for the loader: its ABI has kept this name since version 7.16.
constexpr const char* kLibraryName = "libcurl.so.4";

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

CurlLibrary load()
{
    // Never closed: the handles of the channels outlive any point where closing would be safe.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        fail(std::string("cannot load ") + kLibraryName + ": " + loaderError());
    CurlLibrary curl {};
    resolve(library, "curl_global_init", curl.global_init);
    resolve(library, "curl_easy_init", curl.easy_init);
    resolve(library, "curl_easy_cleanup", curl.easy_cleanup);
    resolve(library, "curl_easy_setopt", curl.easy_setopt);
    resolve(library, "curl_easy_getinfo", curl.easy_getinfo);
    resolve(library, "curl_easy_strerror", curl.easy_strerror);
    resolve(library, "curl_multi_init", curl.multi_init);
    resolve(library, "curl_multi_cleanup", curl.multi_cleanup);
    resolve(library, "curl_multi_add_handle", curl.multi_add_handle);
    resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle);
    resolve(library, "curl_multi_perform", curl.multi_perform);
    resolve(library, "curl_multi_poll", curl.multi_poll);
    resolve(library, "curl_multi_wakeup", curl.multi_wakeup);
    resolve(library, "curl_multi_info_read", curl.multi_info_read);
    resolve(library, "curl_slist_append", curl.slist_append);
    resolve(library, "curl_slist_free_all", curl.slist_free_all);
    const CURLcode initialised = curl.global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        fail(std::string(kLibraryName) + " failed to initialise: " + curl.easy_strerror(initialised));
    return curl;
}

} // namespace

const CurlLibrary& CurlLibrary::get()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const CurlLibrary curl = load();
    return curl;
}

} // namespace soap
