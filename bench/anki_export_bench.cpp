// The Anki export without the speech: the whole results log read, its notes chosen and
// the package written, for logs of 1,000 and 10,000 rows. With `sounds`, each note also
// carries a WAV file of about a spoken word's size (espeak-ng's are 20-40 KiB), to show
// what the media cost beside the collection.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "records/anki/anki_notes.h"
#include "records/anki/apkg_writer.h"
#include "records/history_log.h"
#include "records/results_log.h"
#include "support/temp_dir.h"

namespace lirvanto::bench {
namespace {

// A distinct word for each row: Cyrillic letters spelling out the number.
std::string word_for(int n) {
    static const char* const LETTERS[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к"};
    std::string word = "сл";
    for (const char digit : std::to_string(n)) word += LETTERS[digit - '0'];
    return word;
}

void BM_AnkiExport(benchmark::State& state) {
    const test::TempDir dir;
    const std::filesystem::path log = dir.path() / "results.csv";
    const int rows = static_cast<int>(state.range(0));
    const bool sounds = state.range(1) != 0;
    {
        std::ofstream out(log, std::ios::binary);
        out << "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n";
        for (int i = 0; i < rows; ++i) {
            const std::string word = word_for(i);
            // U+0301 after the first letter "с".
            out << format_csv_row({word, "с\u0301" + word.substr(2), "0"});
        }
    }
    std::string wav = "RIFF";
    for (int i = 0; wav.size() < 30000; ++i) wav += static_cast<char>((i * 37) % 251);
    std::size_t notes = 0;
    for (auto _ : state) {
        int error = 0;
        const auto whole = read_whole_results_log(log, error);
        anki::NoteSelection selection = anki::select_notes(whole->rows, whole->skipped_rows, "r");
        anki::PackageJob job;
        job.target = dir.path() / "deck.apkg";
        job.now_ms = 1766102400000;
        for (std::size_t i = 0; i < selection.notes.size(); ++i) {
            std::vector<anki::Sound> note_sounds;
            if (sounds) note_sounds.push_back({{}, wav + std::to_string(i), "wav"});
            job.notes.push_back({std::move(selection.notes[i]), std::move(note_sounds)});
        }
        const anki::PackageOutcome outcome = anki::write_package(job);
        if (outcome.error != anki::PackageError::none) state.SkipWithError(outcome.detail.c_str());
        notes = outcome.notes;
    }
    if (notes != static_cast<std::size_t>(rows)) state.SkipWithError("unexpected number of notes");
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(dir.path() / "deck.apkg"));
}
BENCHMARK(BM_AnkiExport)
    ->ArgNames({"rows", "sounds"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lirvanto::bench
