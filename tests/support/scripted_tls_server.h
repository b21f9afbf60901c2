#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace lirvanto::test {

class ScriptedTlsServer;

// One accepted connection, its request read up to the blank line.
class ScriptedConnection {
  public:
    ScriptedConnection(SSL* ssl, std::string request, ScriptedTlsServer& server)
        : ssl_(ssl), request_(std::move(request)), server_(server) {}

    const std::string& request() const { return request_; }
    // Sends the bytes as they are, in one TLS record. False once the client has gone.
    bool write(std::string_view bytes);
    // Waits, but no longer than until the server shuts down.
    void pause(std::chrono::milliseconds how_long);
    // Sends nothing more until the server shuts down.
    void fall_silent();
    // Sends `block` again and again until the client goes or the server shuts down.
    void flood(std::string_view block);
    // Sends `piece` every `every` until the client goes or the server shuts down.
    void repeat(std::string_view piece, std::chrono::milliseconds every);

  private:
    SSL* ssl_;
    std::string request_;
    ScriptedTlsServer& server_;
};

// A TLS server on 127.0.0.1 with a random port that answers each connection, one at a
// time, with whatever its script writes: for responses an HTTP server would never send,
// such as headers that trickle in a byte at a time. It uses the test certificates.
class ScriptedTlsServer {
  public:
    using Script = std::function<void(ScriptedConnection&)>;

    explicit ScriptedTlsServer(Script script);
    ~ScriptedTlsServer();
    ScriptedTlsServer(const ScriptedTlsServer&) = delete;
    ScriptedTlsServer& operator=(const ScriptedTlsServer&) = delete;

    int port() const { return port_; }
    // As HttpsServer::route_sites; undone by the destructor.
    void route_sites(std::optional<long> timeout_s = std::nullopt,
                     std::optional<std::chrono::milliseconds> total_timeout = std::nullopt);

    // TLS connections accepted so far, and the bytes their scripts got sent.
    int connections() const { return connections_.load(); }
    std::uint64_t bytes_sent() const { return bytes_sent_.load(); }

  private:
    friend class ScriptedConnection;

    void serve();
    void answer(int socket);
    // Waits `how_long` or until shut down; true when shut down.
    bool wait_for_stop(std::chrono::milliseconds how_long);

    Script script_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    bool routed_ = false;
    std::atomic<int> connections_{0};
    std::atomic<std::uint64_t> bytes_sent_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// Responses that try to hold a client forever or to fill its memory, for the bounds every
// request has. `every` paces the slow ones.
namespace hostile {
// Headers promising a large body, then one body byte at a time.
ScriptedTlsServer::Script one_byte_every(std::chrono::milliseconds every);
// "102 Processing" replies, one after another, and never a final one.
ScriptedTlsServer::Script informational_every(std::chrono::milliseconds every);
// A chunked body whose first chunk-size line never ends: a chunk extension without end.
ScriptedTlsServer::Script endless_chunk_extension();
// A chunked body that ends, then trailer fields without end.
ScriptedTlsServer::Script endless_trailers();
// A small gzip body that expands to `decoded` bytes of "<b>".
ScriptedTlsServer::Script gzip_expanding_to(std::size_t decoded);
// A redirect to `location`.
ScriptedTlsServer::Script redirect_to(std::string location);
}  // namespace hostile

}  // namespace lirvanto::test
