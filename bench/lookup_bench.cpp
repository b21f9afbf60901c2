// A whole lookup against a loopback HTTPS server (TLS handshake included, a new
// connection every time, as the program does) beside the bare request with the same
// libcurl client, so the program's own share shows as the difference. CPU time is the
// benchmark thread's, which is the client's: the server runs on threads of its own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "lookup/fallback_source.h"
#include "lookup/http.h"
#include "lookup/primary_source.h"
#include "lookup/site_settings.h"
#include "page_generator.h"
#include "support/https_server.h"
#include "support/test_certificates.h"

namespace lirvanto::bench {
namespace {

constexpr std::size_t PAGE_BYTES = 20 << 10;

// The test server compresses every text/* body with Brotli at its slowest setting, tens
// of milliseconds for a 20 KB page, which no real server spends per request; a type
// spelled in capitals (MIME types are case-insensitive) passes that by. The "compressed"
// page keeps it, to show the client's share of decompressing.
constexpr const char* PLAIN_TYPE = "Text/HTML; charset=utf-8";
constexpr const char* COMPRESSIBLE_TYPE = "text/html; charset=utf-8";

// The loopback sites, started once for all the benchmarks of this file.
test::HttpsServer& sites() {
    static test::HttpsServer* server = [] {
        auto* s = new test::HttpsServer();  // lives until the process ends
        static const std::string primary = make_page(Site::primary, PAGE_BYTES);
        static const std::string fallback = make_page(Site::fallback, PAGE_BYTES);
        s->server().Get("/index.php", [](const httplib::Request& req, httplib::Response& res) {
            const bool compressed = req.get_param_value("swrd") == "compressed";
            res.set_content(primary, compressed ? COMPRESSIBLE_TYPE : PLAIN_TYPE);
        });
        s->server().Get(R"(/dict/newsum/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fallback, PLAIN_TYPE);
        });
        s->start();
        return s;
    }();
    return *server;
}

// Routes the sites' addresses to the loopback server, trusting `ca_file`.
void route(const std::string& ca_file) {
    const std::string to = "127.0.0.1:" + std::to_string(sites().port());
    http::TestTransport t;
    t.connect_to = {"slovnyk.ua:443:" + to, "slovnyk.me:443:" + to};
    t.ca_file = ca_file;
    http::set_test_transport(std::move(t));
}

const std::string& test_ca() { return test::TestCertificates::get().ca_file; }

// The system's CA bundle with the test CA added: what verifying against the real trust
// store costs, with the loopback server still trusted.
const std::string& system_sized_bundle() {
    static const std::string path = [] {
        const std::string p = test::TestCertificates::get().dir + "/system-and-test-ca.pem";
        std::ofstream out(p, std::ios::binary);
        for (const char* part : {"/etc/ssl/certs/ca-certificates.crt", test_ca().c_str()}) {
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf() << "\n";
        }
        return p;
    }();
    return path;
}

void BM_Lookup(benchmark::State& state, Site site, std::u32string_view word) {
    route(test_ca());
    const auto lookup = [site, word] {
        return site == Site::primary ? fetch_from_primary_dictionary(word)
                                     : fetch_from_fallback_dictionary(word);
    };
    if (lookup() != expected_result(site)) {
        state.SkipWithError("the lookup did not give the expected result");
        return;
    }
    for (auto _ : state) {
        auto result = lookup();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_CAPTURE(BM_Lookup, primary, Site::primary, U"слово")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Lookup, fallback, Site::fallback, U"слово")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Lookup, primary_compressed, Site::primary, U"compressed")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

http::Request page_request() {
    return {primary_address(U"слово"), PAGE_USER_AGENT, PAGE_TIMEOUT_SECONDS, PAGE_TIMEOUT_SECONDS};
}

// The same request with one long-lived client, as the program keeps it: the handshake
// and the transfer, without decoding, parsing or extraction.
void BM_Transfer_ReusedClient(benchmark::State& state, const std::string& (*ca)()) {
    route(ca());
    http::Client client;
    client.get(page_request());  // the first request loads the trust store
    for (auto _ : state) {
        auto response = client.get(page_request());
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK_CAPTURE(BM_Transfer_ReusedClient, test_ca, test_ca)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Transfer_ReusedClient, system_sized_bundle, system_sized_bundle)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A new client for every request: what each request would cost if the parsed trust
// store were not kept.
void BM_Transfer_FreshClient(benchmark::State& state, const std::string& (*ca)()) {
    route(ca());
    for (auto _ : state) {
        http::Client client;
        auto response = client.get(page_request());
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK_CAPTURE(BM_Transfer_FreshClient, system_sized_bundle, system_sized_bundle)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lirvanto::bench
