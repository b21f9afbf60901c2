// Responses meant to hold a request forever or to fill the client's memory: each ends
// within its bound, with the description of what it exceeded, and an https page never
// leads to plain HTTP.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <fstream>
#include <string>

#include "lookup/net/http.h"
#include "lookup/sources/site_settings.h"
#include "support/scripted_tls_server.h"
#include "support/test_certificates.h"

namespace lirvanto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = http::Error::Kind;

// A plain-HTTP port that never answers; a connection to it waits in its backlog, where
// accepted() finds it.
class PlainListener {
  public:
    explicit PlainListener(const char* address) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        socklen_t length = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            throw std::runtime_error("plain listener could not listen");
        port_ = ntohs(a.sin_port);
    }
    ~PlainListener() { close(fd_); }
    int port() const { return port_; }
    bool accepted() const {
        const int c = accept(fd_, nullptr, nullptr);
        if (c >= 0) close(c);
        return c >= 0;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

long peak_rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) / 1024;
    return -1;
}

struct HostileCase {
    const char* name;
    test::ScriptedTlsServer::Script script;
    std::chrono::milliseconds deadline;  // the total deadline the case runs under
    Kind kind;
    const char* says;  // part of the error's description
};

TEST(HostileResponses, EachEndsWithinItsBound) {
    // Shortened: 2 s idle, 3 s in all for the slow cases, so that a piece every 0.5 s
    // keeps the idle time-out away and only the total deadline can end them. The floods
    // get a deadline they should never reach.
    PlainListener plain("127.0.0.1");
    PlainListener plain_elsewhere("127.0.0.2");
    const HostileCase cases[] = {
        {"one byte every 0.5 s", test::hostile::one_byte_every(500ms), 3s, Kind::timeout,
         "no complete response within 3 s"},
        {"a 1xx reply every 0.5 s", test::hostile::informational_every(500ms), 3s, Kind::timeout,
         "no complete response within 3 s"},
        {"endless chunk extension", test::hostile::endless_chunk_extension(), 30s, Kind::too_large,
         "more than 16 MiB on the wire"},
        {"endless trailers", test::hostile::endless_trailers(), 30s, Kind::too_large,
         "more than 16 MiB on the wire"},
        {"gzip past 8 MiB", test::hostile::gzip_expanding_to(http::MAX_BODY_BYTES + 1), 30s,
         Kind::too_large, "larger than 8 MiB"},
        {"redirect to http://", test::hostile::redirect_to("http://slovnyk.ua/index.php"), 30s,
         Kind::redirect, "refused"},
        {"redirect to http://127.0.0.2/", test::hostile::redirect_to("http://127.0.0.2/"), 30s,
         Kind::redirect, "refused"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedTlsServer server(c.script);
        const std::string to = "127.0.0.1:" + std::to_string(server.port());
        http::TestTransport transport;
        transport.connect_to = {"slovnyk.ua:443:" + to,
                                "slovnyk.ua:80:127.0.0.1:" + std::to_string(plain.port()),
                                "127.0.0.2:80:127.0.0.2:" + std::to_string(plain_elsewhere.port())};
        transport.ca_file = test::TestCertificates::get().ca_file;
        transport.timeout_s = 2;
        transport.total_timeout = c.deadline;
        http::set_test_transport(transport);

        const auto start = Clock::now();
        try {
            http::get_page("https://slovnyk.ua/index.php?swrd=x", PAGE_USER_AGENT, 12);
            ADD_FAILURE() << "the request succeeded";
        } catch (const http::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        const auto took = Clock::now() - start;
        EXPECT_LT(took, c.deadline < 10s ? c.deadline + 3s : 15s);
        if (c.deadline < 10s) {
            EXPECT_GE(took, c.deadline - 200ms);
        }
        // What the server got out before the client hung up: the bound, plus what the
        // socket buffers hold.
        EXPECT_LT(server.bytes_sent(), 2 * http::MAX_WIRE_BYTES);
        http::set_test_transport(std::nullopt);
    }
    EXPECT_FALSE(plain.accepted()) << "a redirect reached plain HTTP";
    EXPECT_FALSE(plain_elsewhere.accepted()) << "a redirect reached plain HTTP on 127.0.0.2";
    // Far below what these responses take from a client without the bounds (gigabytes),
    // with room for the sanitizers' own.
    EXPECT_LT(peak_rss_mib(), 400) << "MiB";
}

}  // namespace
}  // namespace lirvanto
