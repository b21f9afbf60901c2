// The history of lookups below the result: this run's lookups, newest first, then the
// results log's last rows.
#include "app/commands/history.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QSignalBlocker>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "app/commands/anki_export_dialog.h"
#include "app/commands/log_writer.h"
#include "app/commands/show_result.h"
#include "app/commands/speech_actions.h"
#include "app/window/qt_text.h"
#include "app/window/speech_texts.h"
#include "app/window/status_line.h"
#include "app/window/window_texts.h"
#include "lookup/text/text.h"
#include "lookup/text/word_form.h"
#include "records/history_log.h"
#include "records/results_log.h"

namespace lirvanto {

namespace {

QString row_text(const HistoryEntry& entry) {
    return texts::history_row(to_qstring(entry.result.accented), entry.input,
                              is_same_word(entry.result.plain, to_u32(entry.input)));
}

// A log row as the history holds it: `plain` is the accented form without its mark.
HistoryEntry from_log(const LoggedLookup& row) {
    LookupResult result;
    result.accented = utf8_to_u32(row.accented);
    result.plain = remove_stress_marks(result.accented);
    result.accent_index = row.accent_index;
    return {QString::fromStdString(row.input), std::move(result)};
}

bool same_word(const QString& a, const QString& b) { return is_same_word(to_u32(a), to_u32(b)); }

const HistoryEntry* entry_at(const AppState& s, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= s.history.size()) return nullptr;
    return &s.history[static_cast<std::size_t>(row)];
}

std::vector<HistoryEntry> read_logged_rows(const std::filesystem::path& log,
                                           AppendedRows& own_rows) {
    std::vector<HistoryEntry> rows;
    std::vector<LoggedLookup> logged;
    // Rows this window has appended already are in the list as its own lookups.
    own_rows.while_none_is_appended(log, [&](std::uint64_t own) {
        logged = read_results_log(log, HISTORY_LOG_ROWS + own);
        logged.erase(logged.begin(),
                     logged.begin() +
                         static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(own, logged.size())));
    });
    rows.reserve(logged.size());
    for (const LoggedLookup& row : logged) rows.push_back(from_log(row));
    return rows;
}

}  // namespace

void add_history(WindowWidgets& w, AppState& s, const QString& word, const LookupResult& result) {
    const QSignalBlocker quiet(w.history_list);
    // A word looked up again moves up, with what it gave this time.
    for (std::size_t i = s.history.size(); i-- > 0;) {
        if (!same_word(s.history[i].input, word)) continue;
        s.history.erase(s.history.begin() + static_cast<std::ptrdiff_t>(i));
        delete w.history_list->takeItem(static_cast<int>(i));
    }
    s.history.insert(s.history.begin(), HistoryEntry{word, result});
    w.history_list->insertItem(0, row_text(s.history.front()));
    // The row on display is the current one; it is not shown again for that.
    w.history_list->setCurrentRow(0);
}

void add_logged_history(WindowWidgets& w, AppState& s, std::vector<HistoryEntry> rows) {
    const QSignalBlocker quiet(w.history_list);
    for (HistoryEntry& row : rows) {
        // The newest row of a word stands for it; the rows come newest first.
        const bool listed =
            std::any_of(s.history.begin(), s.history.end(),
                        [&](const HistoryEntry& e) { return same_word(e.input, row.input); });
        if (listed) continue;
        w.history_list->addItem(row_text(row));
        s.history.push_back(std::move(row));
    }
}

void show_history_row(WindowWidgets& w, AppState& s, int row) {
    const HistoryEntry* shown = entry_at(s, row);
    if (!shown) return;
    show_result(w, s, shown->input, shown->result);
    w.status->set_source({});  // a row from the history is no answer of a site
    // The word shown is the word in the field, ready to be replaced by the next one typed.
    w.word_var.set(shown->input);
    w.entry->selectAll();
}

std::optional<QString> history_word(const AppState& s, int row) {
    if (const HistoryEntry* entry = entry_at(s, row)) return entry->input;
    return std::nullopt;
}

std::optional<int> run_history_menu(WindowWidgets& w, AppState& s, const QPoint& pos,
                                    const std::function<void()>& export_deck,
                                    SpeechActions* speech) {
    QListWidgetItem* item = w.history_list->itemAt(pos);
    if (!item && !export_deck) return std::nullopt;
    const int row = item ? w.history_list->row(item) : -1;
    QMenu menu(w.history_list);
    QAction* again = item ? menu.addAction(texts::look_up_again()) : nullptr;
    QAction* copy = item ? menu.addAction(texts::copy_button()) : nullptr;
    QAction* say = nullptr;
    if (const HistoryEntry* entry = entry_at(s, row);
        speech && entry && entry->result.accent_index) {
        say = menu.addAction(texts::speak_menu());
        say->setEnabled(speech->can_speak(entry->result));
    }
    QAction* deck = nullptr;
    if (export_deck) {
        if (item) menu.addSeparator();
        deck = menu.addAction(anki_export_action_text());
        deck->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    }
    QAction* chosen = menu.exec(w.history_list->viewport()->mapToGlobal(pos));
    if (!chosen) return std::nullopt;
    if (chosen == deck) {
        export_deck();
        return std::nullopt;
    }
    if (chosen == again) return row;
    const HistoryEntry* entry = entry_at(s, row);
    if (chosen == say && entry) {
        speech->speak(entry->result);
        return std::nullopt;
    }
    if (chosen == copy && entry) {
        const QString accented = to_qstring(entry->result.accented);
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(accented);
            // The program's own copy is no word for the monitor to pick up.
            s._last_clip_text = accented;
            w.status->confirm(copy_confirmation(accented), CONFIRMATION_MS);
        }
    }
    return std::nullopt;
}

HistoryLogReader::~HistoryLogReader() {
    if (reader_.joinable()) reader_.join();
}

void HistoryLogReader::start(QObject* ui, std::shared_ptr<AppendedRows> own_rows,
                             std::function<void(std::vector<HistoryEntry>)> deliver) {
    if (started_) return;
    started_ = true;
    std::error_code error;
    const std::filesystem::path log = std::filesystem::absolute(results_log_name(), error);
    if (error) return;
    // The owner of this reader outlives it (the destructor waits), and so does `ui`; the
    // rows reach it as a queued call on the UI thread.
    reader_ = std::thread([ui, log, own_rows = std::move(own_rows), deliver = std::move(deliver)] {
        std::vector<HistoryEntry> rows;
        try {
            rows = read_logged_rows(log, *own_rows);
        } catch (...) {
            return;  // a log that cannot be read adds nothing
        }
        QMetaObject::invokeMethod(
            ui, [deliver, rows = std::move(rows)]() mutable { deliver(std::move(rows)); },
            Qt::QueuedConnection);
    });
}

}  // namespace lirvanto
