// libcurl and what it pulls in (TLS, HTTP/2, IDN, Kerberos, LDAP, SSH and more) are some
// thirty shared objects: mapping and relocating them when the program starts delays the
// window by about 30 ms and costs 6 MB, all for a library that only the first lookup
// needs. So where libcurl is a shared object of its usual name, the program is not linked
// with it: these definitions of the few libcurl calls it makes load libcurl on first use
// and forward to it. Without libcurl, every call fails as libcurl's own do when it cannot
// start, and a request becomes an ordinary request failure.

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct CurlCalls {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    curl_version_info_data* (*version_info)(CURLversion) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    bool loaded = false;
};

template <typename F>
bool find(void* library, const char* name, F& to) {
    to = reinterpret_cast<F>(dlsym(library, name));
    return to != nullptr;
}

// Loaded once, on the first call, and kept for the life of the process.
const CurlCalls& curl() {
    static const CurlCalls calls = [] {
        CurlCalls c;
        void* library = dlopen(LIRVANTO_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) return c;
        c.loaded = find(library, "curl_global_init", c.global_init) &&
                   find(library, "curl_easy_init", c.easy_init) &&
                   find(library, "curl_easy_cleanup", c.easy_cleanup) &&
                   find(library, "curl_easy_setopt", c.easy_setopt) &&
                   find(library, "curl_easy_getinfo", c.easy_getinfo) &&
                   find(library, "curl_easy_perform", c.easy_perform) &&
                   find(library, "curl_easy_strerror", c.easy_strerror) &&
                   find(library, "curl_slist_append", c.slist_append) &&
                   find(library, "curl_slist_free_all", c.slist_free_all) &&
                   find(library, "curl_version_info", c.version_info) &&
                   find(library, "curl_multi_init", c.multi_init) &&
                   find(library, "curl_multi_cleanup", c.multi_cleanup) &&
                   find(library, "curl_multi_add_handle", c.multi_add_handle) &&
                   find(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                   find(library, "curl_multi_perform", c.multi_perform) &&
                   find(library, "curl_multi_poll", c.multi_poll) &&
                   find(library, "curl_multi_wakeup", c.multi_wakeup) &&
                   find(library, "curl_multi_info_read", c.multi_info_read);
        return c;
    }();
    return calls;
}

}  // namespace

// The names in parentheses keep curl.h's type-checking macros out of the definitions.
// curl.h makes the last named parameter of the two variadic calls an enumeration; they
// are passed as the int they promote to on every ABI, which libcurl's own definitions
// rely on just the same.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" {

CURLcode(curl_global_init)(long flags) {
    return curl().loaded ? curl().global_init(flags) : CURLE_FAILED_INIT;
}

CURL*(curl_easy_init)() { return curl().loaded ? curl().easy_init() : nullptr; }

void(curl_easy_cleanup)(CURL* handle) {
    if (curl().loaded) curl().easy_cleanup(handle);
}

// The option's number tells the type of its one argument, as libcurl itself reads it.
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = curl().easy_setopt(handle, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_OFF_T) {
        rc = curl().easy_setopt(handle, option, va_arg(args, void*));  // data or function
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = curl().easy_setopt(handle, option, va_arg(args, curl_off_t));
    } else {
        rc = curl().easy_setopt(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

// Every piece of information is returned through one pointer.
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode rc = curl().easy_getinfo(handle, info, va_arg(args, void*));
    va_end(args);
    return rc;
}

CURLcode(curl_easy_perform)(CURL* handle) {
    return curl().loaded ? curl().easy_perform(handle) : CURLE_FAILED_INIT;
}

const char*(curl_easy_strerror)(CURLcode code) {
    return curl().loaded ? curl().easy_strerror(code) : "libcurl could not be loaded";
}

curl_slist*(curl_slist_append)(curl_slist* list, const char* text) {
    return curl().loaded ? curl().slist_append(list, text) : nullptr;
}

void(curl_slist_free_all)(curl_slist* list) {
    if (curl().loaded) curl().slist_free_all(list);
}

// Without libcurl there is no version to describe; the caller then sees no CA bundle.
curl_version_info_data*(curl_version_info)(CURLversion version) {
    static curl_version_info_data none{};
    return curl().loaded ? curl().version_info(version) : &none;
}

CURLM*(curl_multi_init)() { return curl().loaded ? curl().multi_init() : nullptr; }

CURLMcode(curl_multi_cleanup)(CURLM* multi) {
    return curl().loaded ? curl().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_add_handle)(CURLM* multi, CURL* handle) {
    return curl().loaded ? curl().multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_remove_handle)(CURLM* multi, CURL* handle) {
    return curl().loaded ? curl().multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_perform)(CURLM* multi, int* running) {
    return curl().loaded ? curl().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeout_ms,
                           int* ready) {
    return curl().loaded ? curl().multi_poll(multi, extra, count, timeout_ms, ready)
                         : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_wakeup)(CURLM* multi) {
    return curl().loaded ? curl().multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg*(curl_multi_info_read)(CURLM* multi, int* left) {
    return curl().loaded ? curl().multi_info_read(multi, left) : nullptr;
}

}  // extern "C"
