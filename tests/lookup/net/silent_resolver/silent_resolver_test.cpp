// Requests whose host name is still being resolved let go as promptly as any other: a
// cancel, a replacing request and both time-outs hold while the resolver hangs. Run by
// in_namespace.sh in a network namespace whose only nameserver is a socket of this
// test that never answers, so the resolver waits for its full 30 s.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "lookup/net/http.h"
#include "support/https_server.h"

namespace lirvanto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Not a site of the program's: its name is never in the namespace's hosts file.
constexpr const char* UNRESOLVED = "https://slovnyk.ua/index.php?swrd=x";
// Time a request may take to end once it is due to, a machine's load included.
constexpr auto PROMPTLY = 1500ms;

class SilentResolver : public testing::Test {
  protected:
    void SetUp() override {
        std::ifstream resolv("/etc/resolv.conf");
        std::stringstream text;
        text << resolv.rdbuf();
        if (!std::getenv("LIRVANTO_SILENT_RESOLVER") ||
            text.str().rfind("nameserver 127.0.0.1\n", 0) != 0) {
            GTEST_SKIP() << "needs the namespace of in_namespace.sh";
        }
        nameserver_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(nameserver_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    }
    void TearDown() override {
        http::set_test_transport(std::nullopt);
        if (nameserver_ >= 0) close(nameserver_);
    }

    // Starts a page request under `cancel` on a thread of its own.
    static std::future<bool> page_request(std::shared_ptr<http::Cancellation> cancel) {
        return std::async(std::launch::async, [cancel] {
            http::CancelScope scope(cancel);
            try {
                http::get_page(UNRESOLVED, "ua", 12);
            } catch (const http::Cancelled&) {
                return true;
            } catch (const http::Error&) {
            }
            return false;
        });
    }

    int nameserver_ = -1;
};

TEST_F(SilentResolver, ACancelEndsTheRequestAtOnce) {
    auto cancel = std::make_shared<http::Cancellation>();
    auto request = page_request(cancel);
    std::this_thread::sleep_for(300ms);
    const auto cancelled_at = Clock::now();
    cancel->cancel();
    ASSERT_EQ(request.wait_for(PROMPTLY), std::future_status::ready);
    EXPECT_TRUE(request.get());
    EXPECT_LT(Clock::now() - cancelled_at, PROMPTLY);
}

// The replacing request waits for the page client the first one holds.
TEST_F(SilentResolver, AReplacingRequestRunsAtOnce) {
    test::HttpsServer server;
    server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    server.start();
    auto first = std::make_shared<http::Cancellation>();
    auto stuck = page_request(first);
    std::this_thread::sleep_for(300ms);
    server.route_sites();
    const auto replaced_at = Clock::now();
    first->cancel();
    http::CancelScope scope(std::make_shared<http::Cancellation>());
    EXPECT_EQ(http::get_page("https://slovnyk.me/dict/newsum/x", "ua", 12).body, "ok");
    EXPECT_LT(Clock::now() - replaced_at, PROMPTLY);
    EXPECT_TRUE(stuck.get());
}

TEST_F(SilentResolver, TheConnectTimeOutHolds) {
    const auto start = Clock::now();
    try {
        http::get_page(UNRESOLVED, "ua", 12);
        FAIL() << "a host that never resolves gave a page";
    } catch (const http::Error& e) {
        EXPECT_EQ(e.kind(), http::Error::Kind::timeout) << e.what();
    }
    EXPECT_GE(Clock::now() - start, 11500ms);  // libcurl counts in milliseconds of its own
    EXPECT_LT(Clock::now() - start, 12s + PROMPTLY);
}

TEST_F(SilentResolver, TheTotalDeadlineHolds) {
    http::TestTransport transport;
    transport.timeout_s = 60;
    transport.total_timeout = 2s;
    http::set_test_transport(transport);
    const auto start = Clock::now();
    EXPECT_THROW(http::get_page(UNRESOLVED, "ua", 12), http::Error);
    EXPECT_LT(Clock::now() - start, 2s + PROMPTLY);
}

// A recording's download runs on a client of its own, with its own time-outs.
TEST_F(SilentResolver, ADownloadsClientLetsGoToo) {
    http::Client client;
    const auto start = Clock::now();
    EXPECT_THROW(client.get({"https://slovnyk.ua/a.mp3", std::nullopt, 2, 2}), http::Error);
    EXPECT_LT(Clock::now() - start, 2s + PROMPTLY);
}

}  // namespace
}  // namespace lirvanto
