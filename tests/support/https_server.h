#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lirvanto::test {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string host;
    std::string user_agent;
    bool has_user_agent = false;
    bool tls_session_reused = false;  // the handshake resumed an earlier session
};

// Sends the program's requests for slovnyk.ua and slovnyk.me (port 443) to PORT on
// 127.0.0.1, trusting only the test CA. `timeout_s` shortens both request time-outs,
// `total_timeout` the total deadline.
void route_sites_to(int port, std::optional<long> timeout_s = std::nullopt,
                    std::optional<std::chrono::milliseconds> total_timeout = std::nullopt);

// As route_sites_to, trusting a fresh copy of the test CA's bundle named `copy_name`,
// which the test may then change or replace. Returns the copy's path.
std::string route_sites_to_ca_copy(int port, const std::string& copy_name);

// An HTTPS server on 127.0.0.1 with a random port, running on its own thread. Register
// handlers through server() before start(). route_sites() sends the program's requests for
// the real site addresses here (libcurl's CONNECT_TO), trusting only the test CA.
class HttpsServer {
  public:
    explicit HttpsServer(bool trusted_certificate = true);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    httplib::SSLServer& server() { return *server_; }
    void start();
    int port() const { return port_; }
    std::string base_url() const;  // "https://localhost:PORT"

    // route_sites_to this server; undone by the destructor.
    void route_sites(std::optional<long> timeout_s = std::nullopt);

    std::vector<RecordedRequest> requests() const;

  private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    bool routed_ = false;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

// A port on 127.0.0.1 that refuses every connection for as long as this object lives: a
// socket bound to it that never listens. A server's port closed again could be taken by
// another test running at the same time.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace lirvanto::test
