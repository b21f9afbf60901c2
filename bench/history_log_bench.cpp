// Reading the results log back for the history, off the UI thread: the last 500 rows of
// logs of growing length. Past the MiB it reads, the cost stops growing.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "records/history_log.h"
#include "records/results_log.h"
#include "support/temp_dir.h"

namespace lirvanto::bench {
namespace {

void BM_ReadResultsLog(benchmark::State& state) {
    const test::TempDir dir;
    const std::string log = (dir.path() / "results.csv").string();
    {
        std::ofstream out(log, std::ios::binary);
        out << "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n";
        for (int i = 0; i < state.range(0); ++i)
            out << format_csv_row({"Слово" + std::to_string(i), "сло\u0301во", "2"});
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        auto found = read_results_log(log);
        rows = found.size();
        benchmark::DoNotOptimize(found);
    }
    if (rows != std::min<std::size_t>(500, static_cast<std::size_t>(state.range(0))))
        state.SkipWithError("unexpected number of rows");
}
BENCHMARK(BM_ReadResultsLog)->Arg(500)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lirvanto::bench
