#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/app_state.h"
#include "app/commands/history.h"
#include "app/window/window_widgets.h"
#include "lookup/sources/lookup_result.h"

class QKeyEvent;
class QWidget;

namespace lirvanto {
class AudioActions;
class ClipboardPoll;
class LookupCommand;
class SpeechActions;
class WindowKeys;
}  // namespace lirvanto

// The program's one window. It owns every widget (WindowWidgets, built by window/) and
// all mutable state (AppState), and wires the commands (commands/) to them in one place,
// its constructor. Its operations are thin: each hands its widgets and state to the
// command or display function that does the work. The widgets and the state are public
// so that the widget tests can drive and inspect the window.
class LirvantoApp : public QObject, public lirvanto::WindowWidgets, public lirvanto::AppState {
    Q_OBJECT

  public:
    explicit LirvantoApp(QWidget* root_window);
    ~LirvantoApp() override;

    // --- display ---
    void _set_colored(const std::u32string& plain, std::optional<int> accent_index);
    void _set_audio(const std::optional<std::string>& url);
    // The line of the word's other stresses below the accented field; hidden when empty.
    void _set_other_accented(const std::vector<std::u32string>& forms);

    // --- lookup command and results log ---
    void fetch_word(QKeyEvent* event = nullptr);
    // Esc: the running lookup ends now, leaving no trace; without one it does nothing.
    void _cancel_lookup();
    bool _lookup_running() const;
    void save_result(const QString& word, const std::u32string& accented,
                     std::optional<int> accent_idx);

    // --- history ---
    void _add_history(const QString& word, const lirvanto::LookupResult& result);
    // Shows a row again without a request or a log row.
    void _show_history_row(int row);
    // Puts a row's input into the word field and looks it up.
    void _look_up_history_row(int row);

    // --- clipboard ---
    void toggle_clipboard_monitor();
    void _poll_clipboard();
    void paste_from_clipboard();
    void copy_accented_to_clipboard();

    // --- pronunciation ---
    void play_audio();
    // The shown word, said by espeak-ng with its stress (the speak button and Ctrl+P).
    void speak_word();
    // One of the shown word's other stresses, said the same way.
    void _speak_other_accented(std::size_t index);

  private:
    // The construction's steps, in order.
    void set_up_root();
    void create_commands();
    void wire_buttons();
    void wire_history();
    void wire_keys();
    void bring_to_front();

    std::unique_ptr<lirvanto::LookupCommand> lookup_;
    std::unique_ptr<lirvanto::ClipboardPoll> clipboard_poll_;
    std::unique_ptr<lirvanto::AudioActions> audio_;
    std::unique_ptr<lirvanto::SpeechActions> speech_;
    lirvanto::HistoryLogReader history_reader_;
    lirvanto::WindowKeys* keys_ = nullptr;
};
