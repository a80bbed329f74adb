#include "soap/CurlLibrary.h"

#include "platform/LoadedLibrary.h"

#include <string>

namespace soap {
namespace {

// The library's name for the loader: its ABI has kept this name since version 7.16.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary load()
{
    const platform::LoadedLibrary library(kLibraryName);
    CurlLibrary curl {};
    library.resolve("curl_global_init", curl.global_init);
    library.resolve("curl_easy_init", curl.easy_init);
    library.resolve("curl_easy_cleanup", curl.easy_cleanup);
    library.resolve("curl_easy_setopt", curl.easy_setopt);
    library.resolve("curl_easy_getinfo", curl.easy_getinfo);
    library.resolve("curl_easy_strerror", curl.easy_strerror);
    library.resolve("curl_multi_init", curl.multi_init);
    library.resolve("curl_multi_cleanup", curl.multi_cleanup);
    library.resolve("curl_multi_add_handle", curl.multi_add_handle);
    library.resolve("curl_multi_remove_handle", curl.multi_remove_handle);
    library.resolve("curl_multi_perform", curl.multi_perform);
    library.resolve("curl_multi_poll", curl.multi_poll);
    library.resolve("curl_multi_wakeup", curl.multi_wakeup);
    library.resolve("curl_multi_info_read", curl.multi_info_read);
    library.resolve("curl_slist_append", curl.slist_append);
    library.resolve("curl_slist_free_all", curl.slist_free_all);
    const CURLcode initialised = curl.global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        library.fail(std::string("failed to initialise: ") + curl.easy_strerror(initialised));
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
