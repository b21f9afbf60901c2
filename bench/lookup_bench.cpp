// A whole lookup against a loopback HTTPS server (TLS handshake included, a new
// connection every time, as the program does) beside the bare request with the same
// libcurl client, so the program's own share shows as the difference. CPU time is the
// benchmark thread's, which is the client's: the server runs on threads of its own.

#include <benchmark/benchmark.h>

#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "lookup/sources/site_settings.h"
#include "loopback_sites.h"
#include "page_generator.h"

namespace lirvanto::bench {
namespace {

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
