#pragma once

#include <curl/curl.h>

namespace soap {

// The libcurl functions the HTTP exchange uses. The library is opened on the first exchange, not
// with the program: it brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH…) whose
// loading and set-up would otherwise lengthen every start-up, even one that never connects.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

    // The library, opened and globally initialised on the first use; throws platform::Error
    // naming the library and the loader's reason when it cannot be opened or lacks a function.
    static const CurlLibrary& get();
};

} // namespace soap
