#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/window/text_var.h"
#include "lookup/sources/lookup_result.h"

class QEvent;
class QKeyEvent;
class QPoint;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace lirvanto {
class BusyCursor;
class LookupRunner;
struct LookupResult;
}  // namespace lirvanto
namespace lirvanto::audio {
class ErrorSink;
}

// The program's one window: it owns every widget and all mutable state. Its operations
// are defined beside the concern they serve: app/ (window, lookup command, results log),
// clipboard/ (monitor, paste, copy) and audio/ (pronunciation playback).
class LirvantoApp : public QObject {
    Q_OBJECT

  public:
    explicit LirvantoApp(QWidget* root);
    ~LirvantoApp() override;

    // --- window (app/) ---
    void _set_colored(const std::u32string& plain, std::optional<int> accent_index);
    void _set_audio(const std::optional<std::string>& url);
    // The line of the word's other stresses below the accented field; hidden when empty.
    void _set_other_accented(const std::vector<std::u32string>& forms);
    // The line below the accented field that names the dictionary form when it is not
    // the word looked up; hidden when they agree or there is no result.
    void _set_dictionary_form(const QString& word, const lirvanto::LookupResult* result);
    // Everything the display shows of `result`, the outcome of looking up `word`.
    void _show_result(const QString& word, const lirvanto::LookupResult& result);

    // --- lookup command and results log (app/) ---
    void fetch_word(QKeyEvent* event = nullptr);
    // Esc: the running lookup ends now, leaving no trace; without one it does nothing.
    void _cancel_lookup();
    bool _lookup_running() const;
    // A lookup's outcome, on the UI thread: the display, then the results-log row.
    void _apply_result(const QString& word, const lirvanto::LookupResult& result);
    // Neither site had the word: the error dialog, then the display is cleared.
    void _apply_failure();
    void save_result(const QString& word, const std::u32string& accented,
                     std::optional<int> accent_idx);

    // --- history (app/history.cpp) ---
    // One row of the history: the word as looked up and what it gave. Rows read from the
    // results log have no recording address and no other stresses.
    struct HistoryEntry {
        QString input;
        lirvanto::LookupResult result;
    };
    void _add_history(const QString& word, const lirvanto::LookupResult& result);
    // Appends rows read from the results log below this run's lookups.
    void _add_logged_history(std::vector<HistoryEntry> rows);
    // Shows a row again without a request or a log row.
    void _show_history_row(int row);
    // Puts a row's input into the word field and looks it up.
    void _look_up_history_row(int row);

    // --- clipboard (clipboard/) ---
    void toggle_clipboard_monitor();
    void _poll_clipboard();
    void paste_from_clipboard();
    void copy_accented_to_clipboard();

    // --- pronunciation (audio/) ---
    void play_audio();

    // Fields. Public so that the widget tests can drive and inspect the window.
    QWidget* root;
    TextVar word_var;      // bound to entry
    TextVar accented_var;  // bound to entry_accented
    std::optional<std::string> audio_url;
    bool clip_monitor_on = false;
    std::optional<QString> _last_clip_text;
    int clipboard_poll_ms = 800;
    // A clipboard read that takes longer than this and gives nothing marks the owner as
    // silent: the monitor stops asking it until the clipboard changes or the monitor is
    // turned on again.
    int clipboard_slow_read_ms = 1000;
    bool _clip_owner_silent = false;
    QLineEdit* entry = nullptr;
    QPushButton* btn_clip_toggle = nullptr;
    QString clip_btn_default_bg;
    std::optional<QString> clip_btn_default_active_bg;
    QPushButton* btn_audio = nullptr;
    QString audio_btn_default_bg;
    std::optional<QString> audio_btn_default_active_bg;
    QTextEdit* txt = nullptr;
    QLineEdit* entry_accented = nullptr;
    QLabel* other_accented_label = nullptr;
    // Along the bottom edge: which site a running lookup is asking; empty when idle.
    QLabel* status_line = nullptr;
    QLabel* dictionary_form_label = nullptr;
    QListWidget* history_list = nullptr;
    // The rows of history_list, in its order: newest first.
    std::vector<HistoryEntry> history;

  private:
    // Return and keypad Enter for the whole window (app/return_key.cpp).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The history's widget, its menu and its keys (app/history.cpp).
    void _build_history(QVBoxLayout* column);
    void _show_history_menu(const QPoint& pos);
    // Reads the results log for the history once, off the UI thread (app/history.cpp).
    void _start_reading_history_log();
    // Selects the word field's text when a lookup ends, unless the field was edited
    // meanwhile: the next word typed then replaces the last.
    void _select_looked_up_word();

    // The word field's text when the current lookup started.
    QString lookup_field_text_;
    bool history_log_requested_ = false;
    std::thread history_reader_;

    // The one pending clipboard poll: restarted on each turn-on, so toggling quickly can
    // never leave two poll chains running.
    QTimer* clipboard_poll_timer_ = nullptr;
    // Where pronunciation workers hand over their failures; closed by the destructor.
    std::shared_ptr<lirvanto::audio::ErrorSink> audio_errors_;
    // The sources run here, off the UI thread; the wait cursor shows while they do.
    std::unique_ptr<lirvanto::LookupRunner> lookup_runner_;
    std::unique_ptr<lirvanto::BusyCursor> lookup_busy_;
    void _end_lookup_indication();
};
