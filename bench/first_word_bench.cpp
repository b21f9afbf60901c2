// The clipboard's first word on a 10 MB text whose first line is short: the cost must
// be that of the first line only.

#include <benchmark/benchmark.h>

#include <string>

#include "clipboard/first_word.h"

namespace lirvanto::bench {
namespace {

std::u16string big_clipboard_text(std::size_t units) {
    std::u16string text = u"  «Сло́во» — це початок\n";
    const std::u16string line = u"Друга й подальші рядки, які функція не повинна читати.\r\n";
    while (text.size() < units) text += line;
    return text;
}

void BM_ExtractFirstWord(benchmark::State& state) {
    // 10 MB of UTF-16.
    const std::u16string text = big_clipboard_text(static_cast<std::size_t>(state.range(0)) / 2);
    if (_extract_first_word(text) != u"Слово") {
        state.SkipWithError("unexpected first word");
        return;
    }
    for (auto _ : state) {
        auto word = _extract_first_word(text);
        benchmark::DoNotOptimize(word);
    }
    state.SetLabel(std::to_string(text.size() * 2) + " bytes");
}
BENCHMARK(BM_ExtractFirstWord)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lirvanto::bench
