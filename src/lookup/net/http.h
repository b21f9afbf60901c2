#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lirvanto::http {

class Cancellation;
struct Transport;  // the network library's side of a Client (net_module.h)

struct Request {
    std::string url;
    std::optional<std::string> user_agent;   // absent: the client's own, own_user_agent()
    long connect_timeout_s = 12;             // to connect, TLS handshake included
    long idle_timeout_s = 12;                // longest wait for data once connected
    long total_timeout_s = 30;               // the whole request, redirects included
    std::shared_ptr<Cancellation> cancel{};  // absent: not cancellable
};

struct Response {
    long status = 0;
    std::string body;
    std::string content_type;  // of the final response, "" when it declares none
    std::string url;           // after redirects
};

// A request that did not give a usable response: no connection, a time-out, a refused
// scheme or redirect, a bad certificate, a response over one of the byte bounds, or a
// status from 400 to 599.
class Error : public std::runtime_error {
  public:
    enum class Kind { connect, timeout, status, too_large, tls, redirect, other };
    explicit Error(const std::string& what) : Error(Kind::other, what) {}
    Error(Kind kind, const std::string& what, long status = 0)
        : std::runtime_error(what), kind_(kind), status_(status) {}
    Kind kind() const noexcept { return kind_; }
    long status() const noexcept { return status_; }  // the HTTP status for Kind::status, else 0

  private:
    Kind kind_;
    long status_;
};

// A request that the user cancelled. Not an Error: a cancelled request is no failure, so
// the sources' `catch (const http::Error&)` lets it pass without printing anything.
class Cancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Cancels the requests made under it, from any thread, at once: a transfer waiting for a
// stalled server is woken, it does not wait for libcurl's next progress call.
class Cancellation {
  public:
    void cancel();  // any thread, idempotent
    bool cancelled() const noexcept { return cancelled_.load(); }
    const std::atomic<bool>& cancelled_flag() const noexcept { return cancelled_; }

  private:
    friend class Client;
    // A transport waiting for its transfer is woken by cancel() until it detaches.
    void attach(Transport* waiting);
    void detach(Transport* waiting);

    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::vector<Transport*> waiting_;
};

// While alive, every page request made by this thread (get_page) runs under `c`.
// A request started after c->cancel() throws Cancelled without connecting.
class CancelScope {
  public:
    explicit CancelScope(std::shared_ptr<Cancellation> c);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

  private:
    std::shared_ptr<Cancellation> previous_;
};

// Bounds of every request, pages and recordings alike. The wire counts everything the
// server sends: headers, 1xx replies, chunk framing and extensions, trailers and the body
// as sent (compressed or not); the body counts after Content-Encoding.
inline constexpr std::size_t MAX_WIRE_BYTES = 16u << 20;
inline constexpr std::size_t MAX_BODY_BYTES = 8u << 20;
inline constexpr long MAX_REDIRECTS = 10;

// The HTTP client's own identification, "libcurl/" and the version of the libcurl in use.
std::string own_user_agent();

// One reused libcurl handle: it keeps the parsed CA store between requests, while every
// request opens a fresh connection, negotiates a fresh TLS session and resolves the host
// afresh, and keeps none of them. Not for use by two threads at once.
class Client {
  public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // GET with redirects followed (http and https only; from https only to https),
    // certificates verified. Throws Error, or Cancelled once request.cancel is cancelled.
    Response get(const Request& request);

    // Parses the CA store now, so that the next request finds it ready. Asks no server:
    // it only takes a TLS handshake to a socket of its own up to the first message.
    void load_trust_store();

  private:
    Transport* transport_;
};

// The process-wide client for dictionary pages. It is created on first use, so nothing of
// libcurl or the CA store is loaded before the window is up, and is never destroyed, so
// no static destructor can pull libcurl away from a thread still using it. The request
// runs under this thread's CancelScope, if any.
Response get_page(const std::string& url, const std::string& user_agent, long timeout_s);

// Creates the page client and has it parse its CA store, ahead of the first page request.
void prepare_page_client();

// Test seam: routes every request to a local server while the addresses stay the real
// ones. The shipped program never calls this.
struct TestTransport {
    std::vector<std::string> connect_to;  // CURLOPT_CONNECT_TO entries, "HOST:PORT:ADDR:PORT"
    std::string ca_file;                  // trust only this CA bundle
    std::optional<long> timeout_s;        // replaces both time-outs
    std::optional<std::chrono::milliseconds> total_timeout;  // replaces the total deadline
};
void set_test_transport(std::optional<TestTransport> transport);

}  // namespace lirvanto::http
