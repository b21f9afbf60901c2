// The HTTP client against local servers: the User-Agent it sends, what it keeps from one
// request to the next, and which bytes its idle time-out counts.

#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "lookup/fetch.h"
#include "lookup/lookup_test_util.h"
#include "lookup/net/http.h"
#include "lookup/sources/primary_source.h"
#include "lookup/sources/site_settings.h"
#include "support/https_server.h"
#include "support/scripted_tls_server.h"
#include "support/test_certificates.h"

namespace {

// A host name only this test resolves: every request for it is counted and answered with
// the loopback address.
constexpr std::string_view PROBE_HOST = "probe.lirvanto.test";
std::atomic<int> probe_lookups{0};

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** found) noexcept {
    using Resolve = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Resolve>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && node == PROBE_HOST) {
        ++probe_lookups;
        node = "127.0.0.1";
    }
    return real(node, service, hints, found);
}

namespace lirvanto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* PRIMARY_PAGE =
    "<html><body><h4 class=\"text-uppercase\"><b>сл<span class=\"nagolos\">о</span>во</b>"
    "<audio src=\"//media/slovo.mp3\"></audio></h4></body></html>";

LookupResult primary_slovo() {
    return test::result("слово", 2, "сло\u0301во", "https://slovnyk.ua/media/slovo.mp3");
}

struct Outcome {
    std::optional<LookupResult> result;
    std::string out;  // what the lookup printed on standard output
    double seconds;
};

Outcome look_up_slovo() {
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    std::optional<LookupResult> found = fetch_from_primary_dictionary(U"слово");
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    return {std::move(found), testing::internal::GetCapturedStdout(), took};
}

std::string client_user_agent() {
    return std::string("libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
}

// Two requests on one libcurl handle with libcurl's defaults, each on a new connection:
// what a client that keeps its caches does.
void two_requests_with_curl_defaults(const std::string& connect_to) {
    CURL* h = curl_easy_init();
    ASSERT_TRUE(h);
    curl_slist* route = curl_slist_append(nullptr, connect_to.c_str());
    curl_easy_setopt(h, CURLOPT_URL, "https://slovnyk.ua/index.php");
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, route);
    curl_easy_setopt(h, CURLOPT_CAINFO, test::TestCertificates::get().ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) { return size * count; });
    for (int i = 0; i < 2; ++i) EXPECT_EQ(curl_easy_perform(h), CURLE_OK);
    curl_easy_cleanup(h);
    curl_slist_free_all(route);
}

class HttpClient : public testing::Test {
  protected:
    ~HttpClient() override { http::set_test_transport(std::nullopt); }

    void serve_page() {
        server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(PRIMARY_PAGE, "text/html; charset=utf-8");
        });
        server.start();
    }

    test::HttpsServer server;
};

TEST_F(HttpClient, SendsItsOwnUserAgentWhenTheRequestNamesNone) {
    serve_page();
    server.route_sites();
    EXPECT_TRUE(std::regex_match(client_user_agent(), std::regex(R"(libcurl/\d+\.\d+\.\d+.*)")))
        << client_user_agent();
    http::Client client;
    // Alternated on one handle: a User-Agent set for one request stays with it.
    client.get({"https://slovnyk.ua/a.mp3", std::nullopt, 5, 5});
    client.get({"https://slovnyk.ua/page", std::string(PAGE_USER_AGENT), 5, 5});
    client.get({"https://slovnyk.ua/b.mp3", std::nullopt, 5, 5});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].user_agent, client_user_agent());
    EXPECT_EQ(requests[1].user_agent, PAGE_USER_AGENT);
    EXPECT_EQ(requests[2].user_agent, client_user_agent());
}

TEST_F(HttpClient, ALookupResumesNoTlsSessionOfAnEarlierOne) {
    serve_page();
    server.route_sites();
    // The server does resume sessions for a client that offers one.
    two_requests_with_curl_defaults("slovnyk.ua:443:127.0.0.1:" + std::to_string(server.port()));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_TRUE(requests[1].tls_session_reused);

    for (int i = 0; i < 3; ++i) EXPECT_EQ(look_up_slovo().result, primary_slovo());
    requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t i = 2; i < requests.size(); ++i) {
        EXPECT_FALSE(requests[i].tls_session_reused) << "lookup " << i - 1;
    }
}

TEST_F(HttpClient, ALookupResolvesTheHostAfreshEveryTime) {
    serve_page();
    const std::string to_probe =
        "slovnyk.ua:443:" + std::string(PROBE_HOST) + ":" + std::to_string(server.port());
    // libcurl on its own keeps the answer for the next request.
    probe_lookups = 0;
    two_requests_with_curl_defaults(to_probe);
    ASSERT_EQ(server.requests().size(), 2u);
    ASSERT_EQ(probe_lookups, 1);

    http::TestTransport transport;
    transport.connect_to = {to_probe};
    transport.ca_file = test::TestCertificates::get().ca_file;
    http::set_test_transport(transport);
    probe_lookups = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(look_up_slovo().result, primary_slovo());
    EXPECT_EQ(server.requests().size(), 5u);
    EXPECT_EQ(probe_lookups, 3);
}

TEST_F(HttpClient, KeepsTheParsedCaStoreFromOneLookupToTheNext) {
    serve_page();
    const std::string ca_copy = test::route_sites_to_ca_copy(server.port(), "ca-copy.pem");
    EXPECT_EQ(look_up_slovo().result, primary_slovo());

    // The bundle file now trusts another CA only: a client reading it afresh refuses the
    // server, while the lookups go on with the store they parsed.
    std::filesystem::copy_file(test::TestCertificates::get().untrusted_cert, ca_copy,
                               std::filesystem::copy_options::overwrite_existing);
    http::Client fresh;
    EXPECT_THROW(fresh.get({"https://slovnyk.ua/", std::nullopt, 5, 5}), http::Error);
    EXPECT_EQ(look_up_slovo().result, primary_slovo());
}

// What kind of failure the caller is told, beside the description.
TEST(HttpClientErrors, SayWhatKindOfFailureTheyAre) {
    test::HttpsServer missing;
    missing.server().Get(".*",
                         [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    missing.start();
    test::HttpsServer untrusted(false);
    untrusted.start();
    const test::RefusingPort refusing;
    const struct {
        const char* name;
        int port;
        http::Error::Kind kind;
        long status;
    } cases[] = {
        {"status 404", missing.port(), http::Error::Kind::status, 404},
        {"untrusted certificate", untrusted.port(), http::Error::Kind::tls, 0},
        {"nothing listening", refusing.port(), http::Error::Kind::connect, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::route_sites_to(c.port);
        http::Client client;
        try {
            client.get({"https://slovnyk.ua/", std::nullopt, 5, 5});
            ADD_FAILURE() << "the request succeeded";
        } catch (const http::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.status(), c.status);
        }
    }
    http::set_test_transport(std::nullopt);
}

// The page's response with headers whose bytes `drip` sends one at a time.
struct DrippedResponse {
    std::string head, dripped, rest;
};

DrippedResponse page_response() {
    const std::string body = PRIMARY_PAGE;
    return {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nX-Slow: ", "abcdefg",
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                body};
}

void drip(test::ScriptedConnection& c, std::string_view bytes, std::chrono::milliseconds every) {
    for (char b : bytes) {
        c.pause(every);
        if (!c.write(std::string_view(&b, 1))) return;
    }
}

TEST(HttpClientIdleTimeOut, HeaderBytesThatKeepComingKeepTheRequestAlive) {
    test::ScriptedTlsServer server([](test::ScriptedConnection& c) {
        const DrippedResponse r = page_response();
        c.write(r.head);
        drip(c, r.dripped, 600ms);  // 4.2 s in all, twice the time-out
        c.write(r.rest);
    });
    server.route_sites(2);
    const Outcome o = look_up_slovo();
    EXPECT_EQ(o.result, primary_slovo());
    EXPECT_EQ(o.out, "");
    EXPECT_GE(o.seconds, 4.0);
}

TEST(HttpClientIdleTimeOut, AServerThatFallsSilentInItsHeadersIsCutOff) {
    test::ScriptedTlsServer server([](test::ScriptedConnection& c) {
        const DrippedResponse r = page_response();
        c.write(r.head);
        drip(c, r.dripped.substr(0, 3), 600ms);
        c.fall_silent();
    });
    server.route_sites(2);
    const Outcome o = look_up_slovo();
    EXPECT_FALSE(o.result);
    EXPECT_TRUE(o.out.starts_with("HTTP error: no data received for 2 s: ")) << o.out;
    EXPECT_GE(o.seconds, 1.8 + 2.0 - 0.5);
    EXPECT_LT(o.seconds, 8.0);
}

// At the real time-out: a header byte every 2 s for 14 s passes, and 12 s without one end
// the request.
TEST(HttpClientIdleTimeOut, AtTheRealTimeOutTwelveSilentSecondsEndAPageRequest) {
    test::ScriptedTlsServer server([](test::ScriptedConnection& c) {
        const DrippedResponse r = page_response();
        c.write(r.head);
        drip(c, r.dripped, 2s);
        c.fall_silent();
    });
    server.route_sites();
    const Outcome o = look_up_slovo();
    EXPECT_FALSE(o.result);
    EXPECT_TRUE(o.out.starts_with("HTTP error: no data received for 12 s: ")) << o.out;
    EXPECT_GE(o.seconds, 14.0 + 12.0 - 0.5);
    EXPECT_LT(o.seconds, 14.0 + 12.0 + 4.0);
}

}  // namespace
}  // namespace lirvanto
