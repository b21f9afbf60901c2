/*
 * Runs a TLS server inside the test process and points the program's HTTP client at it by handing
 * http::set_test_transport a list of address redirections and a CA file. The HttpsServer
 * constructor loads the certificate and binds the port, so the port is known before start() begins
 * to accept on a second thread. Each request is recorded before its handler is looked up, and
 * requests() hands out a copy under the same mutex. RefusingPort covers the opposite case, an
 * address where connecting fails.
 */
#include "support/https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "lookup/net/http.h"
#include "support/test_certificates.h"

namespace lirvanto::test {

namespace {

http::TestTransport transport_to(int port, const std::string& ca_file) {
    const std::string to = "127.0.0.1:" + std::to_string(port);
    http::TestTransport t;
    t.connect_to = {"slovnyk.ua:443:" + to, "slovnyk.me:443:" + to, "localhost:443:" + to};
    t.ca_file = ca_file;
    return t;
}

}  // namespace

void route_sites_to(int port, std::optional<long> timeout_s,
                    std::optional<std::chrono::milliseconds> total_timeout) {
    http::TestTransport t = transport_to(port, TestCertificates::get().ca_file);
    t.timeout_s = timeout_s;
    t.total_timeout = total_timeout;
    http::set_test_transport(std::move(t));
}

std::string route_sites_to_ca_copy(int port, const std::string& copy_name) {
    const auto& certs = TestCertificates::get();
    const std::string copy = certs.dir + "/" + copy_name;
    // The folder is shared by all tests of the process, so a copy of the same name may remain from
    // an earlier test, perhaps altered; overwriting starts again from the real bundle.
    std::filesystem::copy_file(certs.ca_file, copy,
                               std::filesystem::copy_options::overwrite_existing);
    http::set_test_transport(transport_to(port, copy));
    return copy;
}

HttpsServer::HttpsServer(bool trusted_certificate) {
    // A client that gives up mid-response (a time-out, a refused body) must not kill the
    // test process when the server writes on: the server does not guard its writes.
    std::signal(SIGPIPE, SIG_IGN);
    const auto& certs = TestCertificates::get();
    const std::string& cert = trusted_certificate ? certs.server_cert : certs.untrusted_cert;
    const std::string& key = trusted_certificate ? certs.server_key : certs.untrusted_key;
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!server_->is_valid())
        throw std::runtime_error("test HTTPS server could not load its certificate");
    // httplib calls this on its worker threads, possibly several at once, hence the lock around
    // the push. Returning Unhandled lets the normal routing go on, so a request that matches no
    // handler is recorded too.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r;
        r.method = req.method;
        r.target = req.target;
        r.host = req.get_header_value("Host");
        r.has_user_agent = req.has_header("User-Agent");
        r.user_agent = req.get_header_value("User-Agent");
        r.tls_session_reused = req.ssl && SSL_session_reused(req.ssl) == 1;
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(r));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // As real servers do; without it every response waits out the client's delayed
    // acknowledgement (40 ms), which slows every test and skews every measurement.
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test HTTPS server could not bind");
}

HttpsServer::~HttpsServer() {
    // Only the member route_sites() sets routed_. A test that calls the free route_sites_to() with
    // this port must clear the transport itself.
    if (routed_) http::set_test_transport(std::nullopt);
    server_->stop();
    // The thread exists only if start() was called; joining one that was never started would
    // throw.
    if (thread_.joinable()) thread_.join();
}

void HttpsServer::start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string HttpsServer::base_url() const { return "https://localhost:" + std::to_string(port_); }

void HttpsServer::route_sites(std::optional<long> timeout_s) {
    route_sites_to(port_, timeout_s);
    routed_ = true;
}

std::vector<RecordedRequest> HttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

RefusingPort::RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) throw std::runtime_error("cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is zero, so the kernel picks a free one at bind, and getsockname then
    // writes the chosen number back into `address`.
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket_);
        throw std::runtime_error("cannot bind a socket on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(socket_); }

}  // namespace lirvanto::test
