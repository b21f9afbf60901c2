#include "lookup/http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>

#include "lookup/url.h"

namespace lirvanto::http {

namespace {

thread_local std::shared_ptr<Cancellation> scope_cancellation;

std::mutex test_transport_mutex;
std::optional<TestTransport> test_transport;

std::optional<TestTransport> current_test_transport() {
    std::lock_guard lock(test_transport_mutex);
    return test_transport;
}

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    bool too_large = false;
    bool stalled = false;
    long idle_timeout_s = 12;
    const Cancellation* cancel = nullptr;
    std::uint64_t received = 0;  // bytes libcurl reported reading, headers included
    std::uint64_t last_received = 0;
    curl_off_t last_pretransfer = 0;
    std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
    CURL* handle = nullptr;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > MAX_BODY_BYTES) {
        t->too_large = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// Everything libcurl reads passes through here: the TLS records as they arrive (so a
// header that trickles in byte by byte counts byte by byte), then the header lines and
// the body. Where the TLS library reports no records, a header counts once its line is
// complete.
int on_debug(CURL*, curl_infotype type, char*, size_t size, void* user) {
    if (!user) return 0;  // between requests
    if (type == CURLINFO_SSL_DATA_IN || type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN)
        static_cast<Transfer*>(user)->received += size;
    return 0;
}

// libcurl calls this at least once a second. A transfer ends when no byte, of the headers
// or of the body, has arrived for the idle time-out, counted from the moment the
// connection was up; a slow transfer that keeps moving is never cut off.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->cancelled()) return 1;
    const auto now = std::chrono::steady_clock::now();
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(t->handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    if (t->received != t->last_received || pretransfer != t->last_pretransfer) {
        t->last_received = t->received;
        t->last_pretransfer = pretransfer;
        t->last_activity = now;
        return 0;
    }
    if (pretransfer == 0) return 0;  // still connecting: the connect time-out governs
    if (now - t->last_activity >= std::chrono::seconds(t->idle_timeout_s)) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

// The CA bundle libcurl was built with, named explicitly: the handle is reused, and a
// request must not inherit another's trust store. With a bundle file and no CA folder,
// libcurl keeps the parsed store cached in the handle instead of re-reading the whole
// system bundle for every request.
void set_trust_store(CURL* h, const std::string& test_ca_file) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const char* bundle = !test_ca_file.empty() ? test_ca_file.c_str() : info->cainfo;
    curl_easy_setopt(h, CURLOPT_CAINFO, bundle);
    if (bundle) curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
#ifdef _WIN32
    // Windows has no bundle file: trust the system's certificate store.
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
}

}  // namespace

std::string own_user_agent() {
    const char* version = curl_version_info(CURLVERSION_NOW)->version;
    return std::string("libcurl/") + (version ? version : "");
}

Client::Client() {
    global_init_once();
    handle_ = curl_easy_init();
    if (!handle_) throw Error("could not create an HTTP client");
}

Client::~Client() { curl_easy_cleanup(handle_); }

CancelScope::CancelScope(std::shared_ptr<Cancellation> c)
    : previous_(std::exchange(scope_cancellation, std::move(c))) {}

CancelScope::~CancelScope() { scope_cancellation = std::move(previous_); }

Response Client::get(const Request& request) {
    if (request.cancel && request.cancel->cancelled()) throw Cancelled();
    const std::optional<TestTransport> seam = current_test_transport();
    Transfer t;
    t.handle = handle_;
    t.cancel = request.cancel.get();
    t.idle_timeout_s = seam && seam->timeout_s ? *seam->timeout_s : request.idle_timeout_s;
    const long connect_timeout =
        seam && seam->timeout_s ? *seam->timeout_s : request.connect_timeout_s;
    const std::string address = url::escape_disallowed(request.url);
    char errors[CURL_ERROR_SIZE] = {};

    curl_slist* connect_to = nullptr;
    if (seam) {
        for (const auto& entry : seam->connect_to)
            connect_to = curl_slist_append(connect_to, entry.c_str());
    }

    CURL* h = handle_;
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Nothing of one request serves the next: no connection, no TLS session to resume,
    // no DNS answer. Only the parsed CA store stays, which is configuration.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connect_timeout);
    const std::string user_agent = request.user_agent ? *request.user_agent : own_user_agent();
    curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // Verbose only so that the debug callback is called; libcurl then writes nothing itself.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, on_debug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to);
    set_trust_store(h, seam ? seam->ca_file : std::string());

    const CURLcode rc = curl_easy_perform(h);

    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    const char* content_type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &content_type);
    if (content_type) response.content_type = content_type;
    const char* effective = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective ? effective : address;

    // Nothing of this request may stay behind in the reused handle.
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, nullptr);
    curl_slist_free_all(connect_to);

    if (rc != CURLE_OK) {
        if (request.cancel && request.cancel->cancelled()) throw Cancelled();
        if (t.too_large) throw Error("the response is larger than 64 MiB: " + address);
        if (t.stalled) {
            throw Error("no data received for " + std::to_string(t.idle_timeout_s) +
                        " s: " + address);
        }
        std::string message = curl_easy_strerror(rc);
        if (errors[0]) message += std::string(": ") + errors;
        throw Error(message);
    }
    if (response.status >= 400 && response.status <= 599) {
        throw Error("HTTP status " + std::to_string(response.status) + " for " + response.url);
    }
    response.body = std::move(t.body);
    return response;
}

Response get_page(const std::string& url, const std::string& user_agent, long timeout_s) {
    static std::mutex mutex;
    static Client* client = nullptr;  // deliberately never destroyed
    std::lock_guard lock(mutex);
    if (!client) client = new Client();
    return client->get({url, user_agent, timeout_s, timeout_s, scope_cancellation});
}

void set_test_transport(std::optional<TestTransport> transport) {
    std::lock_guard lock(test_transport_mutex);
    test_transport = std::move(transport);
}

}  // namespace lirvanto::http
