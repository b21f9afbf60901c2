// Page extraction as the program does it after a request: decode, parse, walk, free.

#include <benchmark/benchmark.h>

#include "lookup/html/charset.h"
#include "lookup/html/page.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "page_generator.h"

namespace lirvanto::bench {
namespace {

void BM_Extract(benchmark::State& state, Site site) {
    const std::string body = make_page(site, static_cast<std::size_t>(state.range(0)));
    // Checked once before the loop, so that a wrong result gives an error instead of a time and
    // the comparison is not timed.
    if (read_site_page(site, body) != expected_result(site)) {
        state.SkipWithError("the generated page did not give the expected result");
        return;
    }
    for (auto _ : state) {
        auto result = read_site_page(site, body);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
// 20,480, 204,800 and 2,097,152 bytes, each about ten times the last: a time that grows much more
// than tenfold from one to the next is worse than linear.
BENCHMARK_CAPTURE(BM_Extract, primary, Site::primary)
    ->Arg(20 << 10)
    ->Arg(200 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Extract, fallback, Site::fallback)
    ->Arg(20 << 10)
    ->Arg(200 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond);

// The steps one by one on the 200 KB primary page, to show which dominates.
const std::string& page_200k() {
    // Made on the first call and kept, so the decode and parse steps work on the same bytes.
    static const std::string body = make_page(Site::primary, 200 << 10);
    return body;
}

void BM_Step_Decode(benchmark::State& state) {
    for (auto _ : state) {
        auto text = decode_page(page_200k(), "utf-8");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page_200k().size()));
}
BENCHMARK(BM_Step_Decode)->Unit(benchmark::kMillisecond);

void BM_Step_ParseAndFree(benchmark::State& state) {
    // Decoded before the loop, which leaves only the parse and the release to be timed.
    const std::string text = decode_page(page_200k(), "utf-8");
    for (auto _ : state) {
        // The page goes out of scope at the end of each pass, so freeing it falls within the
        // measured time.
        auto page = html::Document::parse(text);
        benchmark::DoNotOptimize(page);
    }
    // Counted in the bytes of the page before decoding, as in the decode step, so the two rates
    // can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page_200k().size()));
}
BENCHMARK(BM_Step_ParseAndFree)->Unit(benchmark::kMillisecond);

// The sources' reading of a finished tree, as the tests and the fuzzers read pages.
void BM_Step_Walk(benchmark::State& state, Site site) {
    // One tree, parsed before the loop, serves every pass, so neither building nor freeing it is
    // timed.
    const html::Document page = parse_page(make_page(site, 200 << 10), "");
    for (auto _ : state) {
        auto result = site == Site::primary ? extract_primary(page) : extract_fallback(page);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_CAPTURE(BM_Step_Walk, primary, Site::primary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step_Walk, fallback, Site::fallback)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lirvanto::bench
