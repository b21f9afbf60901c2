#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"
#include "lookup/sources/lookup_result.h"

class QObject;
class QPoint;

namespace lirvanto {

class SpeechActions;

using HistoryEntry = AppState::HistoryEntry;

// This run's lookup of `word`, as the newest row.
void add_history(WindowWidgets& w, AppState& s, const QString& word, const LookupResult& result);
// Rows read from the results log, below this run's lookups.
void add_logged_history(WindowWidgets& w, AppState& s, std::vector<HistoryEntry> rows);
// Shows a row again without a request or a log row.
void show_history_row(WindowWidgets& w, AppState& s, int row);
// The word a row was looked up as, or nothing for a row that is not there.
std::optional<QString> history_word(const AppState& s, int row);

// The menu of the row at `pos` in the list: copy its accented form, look it up again, or,
// for a row with a stress index, say it with `speech`; below them, anywhere in the list,
// `export_deck` under "Anki 用に書き出す…" when given. Returns the row to look up again,
// if that was chosen.
std::optional<int> run_history_menu(WindowWidgets& w, AppState& s, const QPoint& pos,
                                    const std::function<void()>& export_deck = {},
                                    SpeechActions* speech = nullptr);

// Reads the last rows of the results log once, off the UI thread, leaving out the rows
// counted in `own_rows` (the window lists them already), and hands them to `deliver` on
// the thread of `ui`. The destructor waits for the reader.
class HistoryLogReader {
  public:
    HistoryLogReader() = default;
    ~HistoryLogReader();
    HistoryLogReader(const HistoryLogReader&) = delete;
    HistoryLogReader& operator=(const HistoryLogReader&) = delete;

    // Only the first call reads.
    void start(QObject* ui, std::shared_ptr<AppendedRows> own_rows,
               std::function<void(std::vector<HistoryEntry>)> deliver);
    bool started() const { return started_; }

  private:
    bool started_ = false;
    std::thread reader_;
};

}  // namespace lirvanto
