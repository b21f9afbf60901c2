#include "support/scripted_tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "lookup/http.h"
#include "support/https_server.h"
#include "support/test_certificates.h"

namespace lirvanto::test {

bool ScriptedConnection::write(std::string_view bytes) {
    return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
}

void ScriptedConnection::pause(std::chrono::milliseconds how_long) {
    server_.wait_for_stop(how_long);
}

void ScriptedConnection::fall_silent() {
    while (!server_.wait_for_stop(std::chrono::seconds(1))) {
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
    thread_ = std::thread([this] { serve(); });
}

ScriptedTlsServer::~ScriptedTlsServer() {
    if (routed_) http::set_test_transport(std::nullopt);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    close(listener_);
    SSL_CTX_free(context_);
}

void ScriptedTlsServer::route_sites(std::optional<long> timeout_s) {
    route_sites_to(port_, timeout_s);
    routed_ = true;
}

bool ScriptedTlsServer::wait_for_stop(std::chrono::milliseconds how_long) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, how_long, [this] { return stop_; });
}

void ScriptedTlsServer::serve() {
    while (!wait_for_stop(std::chrono::milliseconds(0))) {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const int socket = accept(listener_, nullptr, nullptr);
        if (socket >= 0) answer(socket);
    }
}

void ScriptedTlsServer::answer(int socket) {
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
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

}  // namespace lirvanto::test
