// Reading the results log back for the history, off the UI thread: the last 500 rows of
// logs of growing length. It reads from the end until it has them, so the cost does not
// grow with the log.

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
// About 30 KB, 1 MiB and 200 MB of log.
BENCHMARK(BM_ReadResultsLog)->Arg(500)->Arg(17000)->Arg(3400000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lirvanto::bench
