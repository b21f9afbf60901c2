// The transfers: one libcurl easy handle on a multi handle per client, driven here, and
// the table of net_module.h over them. Linked into the tests and, where the network
// libraries load late, into liblirvanto-net.so. Nothing thrown here leaves the table.

#include <curl/curl.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lookup/net/net_module.h"
#include "lookup/net/tls_handshakes.h"

namespace lirvanto::http {

struct Transport {
    CURL* handle = nullptr;
    CURLM* multi = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Why a transfer was ended by this client rather than by libcurl.
enum class Stop { none, cancelled, deadline, stalled, wire, body };

struct Transfer {
    std::string body;
    Stop stop = Stop::none;
    long idle_timeout_s = 12;
    Clock::time_point deadline;
    const std::atomic<bool>* cancelled = nullptr;
    std::uint64_t received = 0;  // bytes libcurl reported reading, headers included
    std::uint64_t last_received = 0;
    curl_off_t last_pretransfer = 0;
    Clock::time_point last_activity = Clock::now();
    CURL* handle = nullptr;
};

// Decides whether the transfer must end now. Called from libcurl's callbacks, so a flood
// is cut off within one read, and from the wait loop, so a silent server is too.
//
// The idle time-out counts from the moment the connection was up: a slow transfer that
// keeps moving is never cut off by it, only by the total deadline.
bool must_stop(Transfer& t) {
    if (t.stop != Stop::none) return true;
    if (t.cancelled && t.cancelled->load()) {
        t.stop = Stop::cancelled;
    } else if (t.received > MAX_WIRE_BYTES) {
        t.stop = Stop::wire;
    } else {
        const auto now = Clock::now();
        curl_off_t pretransfer = 0;
        curl_easy_getinfo(t.handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        if (now >= t.deadline) {
            t.stop = Stop::deadline;
        } else if (t.received != t.last_received || pretransfer != t.last_pretransfer) {
            t.last_received = t.received;
            t.last_pretransfer = pretransfer;
            t.last_activity = now;
        } else if (pretransfer != 0 &&  // still connecting: the connect time-out governs
                   now - t.last_activity >= std::chrono::seconds(t.idle_timeout_s)) {
            t.stop = Stop::stalled;
        }
    }
    return t.stop != Stop::none;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (!t) return 0;  // outside a request
    const size_t n = size * count;
    if (t->body.size() + n > MAX_BODY_BYTES) {
        t->stop = Stop::body;
        return 0;
    }
    if (must_stop(*t)) return 0;
    t->body.append(data, n);
    return n;
}

// libcurl keeps every header line and trailer it is given; ending the transfer here
// keeps that store within the wire bound.
size_t on_header(char*, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    return t && !must_stop(*t) ? size * count : 0;
}

// Everything libcurl reads passes through here: the TLS records as they arrive (so a
// header that trickles in byte by byte counts byte by byte), then the header lines and
// the body as sent, with its chunk framing and trailers. Where the TLS library reports no
// records, a header counts once its line is complete.
int on_debug(CURL*, curl_infotype type, char*, size_t size, void* user) {
    if (!user) return 0;  // between requests
    if (type == CURLINFO_SSL_DATA_IN || type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN)
        static_cast<Transfer*>(user)->received += size;
    return 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return !t || must_stop(*t) ? 1 : 0;
}

// The CA bundle libcurl was built with, named explicitly: the handle is reused, and a
// request must not inherit another's trust store. With a bundle file and no CA folder,
// libcurl keeps the parsed store cached in the client's multi handle instead of
// re-reading the whole system bundle for every request.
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

// What every use of the handle sets alike, the trust store warm-up included, so that it
// parses the very store the requests look up. Nothing of one transfer serves the next: no
// connection, no TLS session to resume, no DNS answer. Only the parsed CA store stays,
// which is configuration.
void set_connection_policy(CURL* h, const std::string& test_ca_file) {
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A transfer ended while its host name is being resolved lets the resolver's thread
    // go on alone instead of waiting for it: otherwise a cancel or a time-out would only
    // return once the system's resolver gave up, holding the page client that long.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    set_trust_store(h, test_ca_file);
}

std::string seconds_text(std::chrono::milliseconds d) {
    if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000);
    return std::to_string(d.count() / 1000) + "." + std::to_string(d.count() % 1000 / 100);
}

std::string mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

Error::Kind kind_of(CURLcode rc, long redirects) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Error::Kind::connect;
        case CURLE_OPERATION_TIMEDOUT:
            return Error::Kind::timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return Error::Kind::tls;
        case CURLE_TOO_MANY_REDIRECTS:
            return Error::Kind::redirect;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return redirects > 0 ? Error::Kind::redirect : Error::Kind::other;
        case CURLE_FILESIZE_EXCEEDED:
            return Error::Kind::too_large;
        default:
            return Error::Kind::other;
    }
}

// Runs the easy handle on `multi` until it is done or `wait` returns false. Between
// rounds, `wait` decides whether to go on and sleeps until there is more to do.
template <typename Wait>
CURLcode drive(CURLM* multi, CURL* h, Wait wait) {
    curl_multi_add_handle(multi, h);
    CURLcode rc = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == h) {
                rc = m->data.result;
                done = true;
            }
        }
        if (!done && !wait()) break;
    }
    curl_multi_remove_handle(multi, h);
    return rc;
}

// Runs the easy handle on `multi` until it is done or `t` says stop. While waiting, the
// client sleeps in curl_multi_poll, which a cancel wakes.
CURLcode run(CURLM* multi, CURL* h, Transfer& t) {
    return drive(multi, h, [&] {
        if (must_stop(t)) return false;
        // Woken by the socket, libcurl's own timers, a cancel, or at the latest when the
        // deadline or a second has passed, to look at the idle time-out again.
        const auto to_deadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now());
        const int wait_ms =
            static_cast<int>(std::clamp<std::int64_t>(to_deadline.count(), 0, 1000));
        curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
        return true;
    });
}

struct FreeList {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using StringList = std::unique_ptr<curl_slist, FreeList>;

StringList string_list(const std::vector<std::string>& entries) {
    StringList list;
    for (const std::string& entry : entries) {
        // On failure libcurl returns null and leaves the list as it was.
        curl_slist* longer = curl_slist_append(list.get(), entry.c_str());
        if (!longer) throw std::bad_alloc();
        static_cast<void>(list.release());
        list.reset(longer);
    }
    return list;
}

// What one request sets on the reused handle, cleared again however the request ends: the
// options that point into the request's own memory must not outlive it, and nothing of
// one request may stay behind for the next.
class RequestOptions {
  public:
    RequestOptions(CURL* h, const TransferOrder& order, Transfer& t, char* errors,
                   curl_slist* connect_to)
        : h_(h) {
        curl_easy_setopt(h, CURLOPT_URL, order.url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, order.redirect_protocols.c_str());
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, order.connect_timeout_s);
        curl_easy_setopt(h, CURLOPT_USERAGENT, order.user_agent.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, on_debug);
        set_connection_policy(h, order.ca_file);
        // Cleared again below.
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
        // Verbose only so that the debug callback is called; libcurl writes nothing itself.
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
        curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to);
    }

    ~RequestOptions() {
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_DEBUGDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(h_, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(h_, CURLOPT_CONNECT_TO, nullptr);
    }

    RequestOptions(const RequestOptions&) = delete;
    RequestOptions& operator=(const RequestOptions&) = delete;

  private:
    CURL* h_;
};

// The final response's status, type and address, and how many redirects led to it.
Response response_of(CURL* h, const std::string& address, long& redirects) {
    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    const char* content_type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &content_type);
    if (content_type) response.content_type = content_type;
    const char* effective = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective ? effective : address;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
    return response;
}

// Throws for the reason this client ended the transfer, if it did.
void throw_if_stopped(const Transfer& t, const TransferOrder& order) {
    const std::string& address = order.url;
    switch (t.stop) {
        case Stop::none:
            return;
        case Stop::cancelled:
            throw Cancelled();
        case Stop::deadline:
            throw Error(Error::Kind::timeout, "no complete response within " +
                                                  seconds_text(order.total_timeout) +
                                                  " s: " + address);
        case Stop::stalled:
            throw Error(
                Error::Kind::timeout,
                "no data received for " + std::to_string(order.idle_timeout_s) + " s: " + address);
        case Stop::wire:
            throw Error(Error::Kind::too_large, "the response took more than " +
                                                    mebibytes(MAX_WIRE_BYTES) +
                                                    " on the wire: " + address);
        case Stop::body:
            throw Error(Error::Kind::too_large, "the response is larger than " +
                                                    mebibytes(MAX_BODY_BYTES) + ": " + address);
    }
}

// Throws for a transfer that libcurl ended with an error.
void throw_if_failed(CURLcode rc, const char* errors, long redirects, const Response& response) {
    if (rc == CURLE_OK) return;
    std::string message = curl_easy_strerror(rc);
    if (errors[0]) message += std::string(": ") + errors;
    const Error::Kind kind = kind_of(rc, redirects);
    if (kind == Error::Kind::redirect && rc == CURLE_UNSUPPORTED_PROTOCOL)
        message = "redirect from https to another scheme refused: " + response.url;
    throw Error(kind, message);
}

void throw_if_error_status(const Response& response) {
    if (response.status >= 400 && response.status <= 599) {
        throw Error(Error::Kind::status,
                    "HTTP status " + std::to_string(response.status) + " for " + response.url,
                    response.status);
    }
}

Response get(Transport& transport, const TransferOrder& order) {
    Transfer t;
    t.handle = transport.handle;
    t.cancelled = order.cancelled;
    t.idle_timeout_s = order.idle_timeout_s;
    t.deadline = Clock::now() + order.total_timeout;
    char errors[CURL_ERROR_SIZE] = {};
    const StringList connect_to = string_list(order.connect_to);
    CURLcode rc;
    Response response;
    long redirects = 0;
    {
        const RequestOptions options(transport.handle, order, t, errors, connect_to.get());
        rc = run(transport.multi, transport.handle, t);
        response = response_of(transport.handle, order.url, redirects);
    }
    throw_if_stopped(t, order);
    throw_if_failed(rc, errors, redirects, response);
    throw_if_error_status(response);
    response.body = std::move(t.body);
    return response;
}

void load_trust_store(Transport& transport, const std::string& test_ca_file) {
#ifdef _WIN32
    // The system's certificate store is read by Windows itself, not parsed here.
    (void)transport;
    (void)test_ca_file;
#else
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof self;
    if (bind(listener, reinterpret_cast<sockaddr*>(&self), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&self), &length) != 0) {
        close(listener);
        return;
    }
    const std::string address = "https://127.0.0.1:" + std::to_string(ntohs(self.sin_port)) + "/";

    // libcurl parses the store as it sets up the TLS session, before its first message;
    // the socket then closes on it, and the handshake ends there.
    CURL* h = transport.handle;
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, nullptr);
    set_connection_policy(h, test_ca_file);

    const auto give_up = Clock::now() + std::chrono::seconds(2);
    drive(transport.multi, h, [&] {
        if (Clock::now() >= give_up) return false;
        curl_waitfd incoming{listener, CURL_WAIT_POLLIN, 0};
        curl_multi_poll(transport.multi, &incoming, 1, 100, nullptr);
        if (incoming.revents) {
            const int accepted = accept(listener, nullptr, nullptr);
            if (accepted >= 0) close(accepted);
        }
        return true;
    });
    close(listener);
#endif
}

// --- The table: each call catches what its body throws. ---

Transport* open_transport() noexcept {
    try {
        global_init_once();
        auto transport = std::make_unique<Transport>();
        transport->handle = curl_easy_init();
        transport->multi = curl_multi_init();
        if (!transport->handle || !transport->multi) {
            if (transport->multi) curl_multi_cleanup(transport->multi);
            if (transport->handle) curl_easy_cleanup(transport->handle);
            return nullptr;
        }
        return transport.release();
    } catch (...) {
        return nullptr;
    }
}

void close_transport(Transport* transport) noexcept {
    if (!transport) return;
    curl_multi_cleanup(transport->multi);
    curl_easy_cleanup(transport->handle);
    delete transport;
}

void get_into(Transport* transport, const TransferOrder& order, TransferOutcome& outcome) noexcept {
    try {
        outcome.response = get(*transport, order);
        outcome.end = TransferOutcome::End::response;
    } catch (const Cancelled&) {
        outcome.end = TransferOutcome::End::cancelled;
    } catch (const Error& e) {
        outcome.end = TransferOutcome::End::failure;
        outcome.kind = e.kind();
        outcome.status = e.status();
        outcome.message = e.what();
    } catch (const std::exception& e) {
        outcome.end = TransferOutcome::End::failure;
        outcome.kind = Error::Kind::other;
        outcome.message = e.what();
    }
}

void load_trust_store_into(Transport* transport, const std::string& test_ca_file) noexcept {
    try {
        load_trust_store(*transport, test_ca_file);
    } catch (...) {
        // Not ready ahead of time: the first request parses the store itself.
    }
}

void wake(Transport* transport) noexcept { curl_multi_wakeup(transport->multi); }

void own_user_agent_into(std::string& out) noexcept {
    try {
        const char* version = curl_version_info(CURLVERSION_NOW)->version;
        out = std::string("libcurl/") + (version ? version : "");
    } catch (...) {
        out.clear();
    }
}

int warm_up_tls() noexcept {
    try {
        return run_tls_handshakes();
    } catch (...) {
        return 0;
    }
}

}  // namespace

const NetModule& linked_net_module() {
    static const NetModule table{
        NET_MODULE_VERSION,    open_transport, close_transport,     get_into,
        load_trust_store_into, wake,           own_user_agent_into, warm_up_tls};
    return table;
}

}  // namespace lirvanto::http
