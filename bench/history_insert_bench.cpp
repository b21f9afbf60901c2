// The UI thread's cost of one lookup joining the history, at 500, 10,000 and 100,000 rows:
// the row added (a new word) or moved to the top (a word already listed), and the list
// laid out and painted again. It should not grow with the rows. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/history.h"
#include "app/window/qt_text.h"
#include "app/window/window_builder.h"

namespace lirvanto::bench {

// What one iteration measures, apart so that callgrind can count it alone
// (--toggle-collect='lirvanto::bench::measured*').
[[gnu::noinline]] void measured_history_insert(WindowWidgets& w, AppState& s, const QString& word,
                                               const LookupResult& result) {
    add_history(w, s, word, result);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "lirvanto_history_insert_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A distinct Cyrillic word for each number.
QString word_for(int n) {
    static const char32_t letters[] = U"бвгджзклмнпрстфхцчшщ";
    std::u32string word = U"сло";
    do {
        word += letters[n % 20];
        n /= 20;
    } while (n > 0);
    word += U'а';
    return to_qstring(word);
}

LookupResult result_for(const QString& word) {
    LookupResult result;
    result.plain = to_u32(word);
    result.accented = result.plain;
    result.accented.insert(2, 1, U'\u0301');
    result.accent_index = 1;
    return result;
}

// A shown window whose history holds `rows` rows read from the log, words 0 to rows - 1
// with the oldest at the bottom.
struct HistoryWindow {
    explicit HistoryWindow(int rows) {
        widgets = build_window(root.get(), "site");
        std::vector<HistoryEntry> logged;
        logged.reserve(static_cast<std::size_t>(rows));
        for (int i = rows; i-- > 0;) logged.push_back({word_for(i), result_for(word_for(i))});
        show_history_in(widgets, state);
        add_logged_history(widgets, state, std::move(logged));
        root->show();
        settle();
    }
    ~HistoryWindow() { root->hide(); }

    // Lays out and paints what the last change asked for, as the event loop would.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QApplication& app = application();
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    WindowWidgets widgets;
    AppState state;
};

void BM_HistoryAddsANewWord(benchmark::State& bench) {
    const int rows = static_cast<int>(bench.range(0));
    HistoryWindow window(rows);
    int next = rows;
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString word = word_for(next++);
        const LookupResult result = result_for(word);
        bench.ResumeTiming();
        measured_history_insert(window.widgets, window.state, word, result);
    }
    if (window.state.history.size() != static_cast<std::size_t>(next))
        bench.SkipWithError("a row went missing");
}

// The oldest row's word looked up again: its row moves from the bottom to the top.
void BM_HistoryMovesARepeatedWordUp(benchmark::State& bench) {
    const int rows = static_cast<int>(bench.range(0));
    HistoryWindow window(rows);
    int oldest = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString word = word_for(oldest);
        oldest = (oldest + 1) % rows;
        const LookupResult result = result_for(word);
        bench.ResumeTiming();
        measured_history_insert(window.widgets, window.state, word, result);
    }
    if (window.state.history.size() != static_cast<std::size_t>(rows))
        bench.SkipWithError("the rows changed in number");
}

// Each iteration adds a row: a fixed count of them keeps the history near its size, and
// lets callgrind's count be divided by it.
BENCHMARK(BM_HistoryAddsANewWord)
    ->Arg(500)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryMovesARepeatedWordUp)
    ->Arg(500)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lirvanto::bench
