/*
 * Serves raw bytes over TLS so that tests can show the HTTP client broken, endless or oversized
 * responses. One thread does everything: serve() polls the listener, answer() does the handshake
 * and reads the request head, and the script then writes through a ScriptedConnection until it
 * returns. Since the script holds that thread, a second client waits in the listen backlog
 * meanwhile. All waiting goes through wait_for_stop(), which lets the destructor wake a paused
 * script and join the thread. The functions in `hostile` build ready-made scripts.
 */
#include "support/scripted_tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include "lookup/net/http.h"
#include "support/https_server.h"
#include "support/test_certificates.h"

namespace lirvanto::test {

// Counts only what SSL_write accepted, as plain bytes before encryption. An empty `bytes` also
// gives false, because SSL_write then returns no positive count.
bool ScriptedConnection::write(std::string_view bytes) {
    const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) return false;
    server_.bytes_sent_ += static_cast<std::uint64_t>(n);
    return true;
}

void ScriptedConnection::pause(std::chrono::milliseconds how_long) {
    server_.wait_for_stop(how_long);
}

void ScriptedConnection::fall_silent() {
    // The second only bounds one wait; a stop wakes it at once, so shutting down does not take
    // that long.
    while (!server_.wait_for_stop(std::chrono::seconds(1))) {
    }
}

// A wait of zero merely looks at the stop flag, so the blocks follow each other as fast as the
// client takes them.
void ScriptedConnection::flood(std::string_view block) {
    while (!server_.wait_for_stop(std::chrono::milliseconds(0)) && write(block)) {
    }
}

// Writes before it waits: the first piece goes out at once, and a client that has gone ends the
// loop without another pause.
void ScriptedConnection::repeat(std::string_view piece, std::chrono::milliseconds every) {
    while (write(piece) && !server_.wait_for_stop(every)) {
    }
}

ScriptedTlsServer::ScriptedTlsServer(Script script) : script_(std::move(script)) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that gives up must not end the test
    const auto& certs = TestCertificates::get();
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_ || SSL_CTX_use_certificate_chain_file(context_, certs.server_cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, certs.server_key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("scripted TLS server could not load its certificate");

    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("scripted TLS server could not listen");
    port_ = ntohs(address.sin_port);
    // Started last, since serve() uses the context and the listener straight away.
    thread_ = std::thread([this] { serve(); });
}

ScriptedTlsServer::~ScriptedTlsServer() {
    if (routed_) http::set_test_transport(std::nullopt);
    {
        // The flag changes under the mutex so that the server thread cannot check it, find it
        // false and then miss the notification before it falls asleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The join must come before the listener and the context are released, because the thread uses
    // both until serve() returns.
    thread_.join();
    close(listener_);
    SSL_CTX_free(context_);
}

void ScriptedTlsServer::route_sites(std::optional<long> timeout_s,
                                    std::optional<std::chrono::milliseconds> total_timeout) {
    route_sites_to(port_, timeout_s, total_timeout);
    routed_ = true;
}

// Returns the flag's value, not whether time ran out, so a spurious wake-up neither ends the wait
// early nor counts as a stop.
bool ScriptedTlsServer::wait_for_stop(std::chrono::milliseconds how_long) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, how_long, [this] { return stop_; });
}

void ScriptedTlsServer::serve() {
    while (!wait_for_stop(std::chrono::milliseconds(0))) {
        pollfd ready{listener_, POLLIN, 0};
        // The 50 ms limit makes the loop look at the stop flag again even when no client ever
        // connects; a blocking accept would hold up the destructor's join.
        if (poll(&ready, 1, 50) <= 0) continue;
        const int socket = accept(listener_, nullptr, nullptr);
        if (socket >= 0) answer(socket);
    }
}

void ScriptedTlsServer::answer(int socket) {
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, socket);
    // A client that refuses the certificate fails here, so it is not counted in connections() and
    // runs no script.
    if (SSL_accept(ssl) == 1) {
        ++connections_;
        std::string request;
        char buffer[4096];
        // The blank line may be split between two reads, so the search covers everything gathered
        // so far. If the client closes before it arrives, the connection has been counted but the
        // script does not run.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        if (request.find("\r\n\r\n") != std::string::npos) {
            ScriptedConnection connection(ssl, std::move(request), *this);
            script_(connection);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(socket);
}

namespace hostile {

using Script = ScriptedTlsServer::Script;

// The pace decides how long the body would last: at 10 ms a byte, the promised 100000 bytes would
// take 1000 seconds, so a client that sees steady progress still needs a total deadline.
Script one_byte_every(std::chrono::milliseconds every) {
    return [every](ScriptedConnection& c) {
        if (c.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n"))
            c.repeat("<", every);
    };
}

// 1xx replies are interim, so the client has to go on waiting for a final status after each one.
Script informational_every(std::chrono::milliseconds every) {
    return [every](ScriptedConnection& c) { c.repeat("HTTP/1.1 102 Processing\r\n\r\n", every); };
}

Script endless_chunk_extension() {
    return [](ScriptedConnection& c) {
        // The size is hexadecimal, so "10" announces 16 bytes, but no line end follows "ext=" and
        // the chunk's data never begins.
        if (c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10;ext="))
            c.flood(std::string(16384, 'x'));
    };
}

Script endless_trailers() {
    return [](ScriptedConnection& c) {
        // "3" is the length of "<b>" and "0" is the last chunk. The blank line that would end the
        // message is left out, so what follows is read as trailer fields.
        if (!c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Pad\r\n\r\n"
                     "3\r\n<b>\r\n0\r\n"))
            return;
        std::string fields;
        while (fields.size() < 16384) fields += "X-Pad: " + std::string(100, 'p') + "\r\n";
        // The block holds whole fields only, 151 of 109 bytes each (16459 in all), so repeating it
        // keeps every line well formed.
        c.flood(fields);
    };
}

std::string gzip(std::size_t decoded) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);  // gzip
    std::string block;
    while (block.size() < 65536) block += "<b>";
    std::string out;
    char buffer[65536];
    std::size_t fed = 0;
    int flush = Z_NO_FLUSH;
    do {
        // The block is 65538 bytes, a multiple of three, so "<b>" runs on unbroken from one pass
        // to the next. For 100000 decoded bytes the passes feed 65538 and then 34462, the second
        // with Z_FINISH. Zero gives one empty pass and a valid gzip of nothing.
        const std::size_t n = std::min(block.size(), decoded - fed);
        fed += n;
        flush = fed == decoded ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(block.data());
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer may mean that deflate has more to give, so it is called again until
        // it leaves room; only then may the next input replace this one.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

Script gzip_expanding_to(std::size_t decoded) {
    // Compressed once, when the script is made, so the client's time-outs do not include this
    // work. Content-Length is the compressed size.
    const std::string body = gzip(decoded);
    return [body](ScriptedConnection& c) {
        c.write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
}

Script redirect_to(std::string location) {
    return [location](ScriptedConnection& c) {
        c.write("HTTP/1.1 302 Found\r\nLocation: " + location +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
}

}  // namespace hostile

}  // namespace lirvanto::test
