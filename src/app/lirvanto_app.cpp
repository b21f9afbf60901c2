// The application class: construction in named steps, and its operations, each handing
// the window's widgets and state to the command or display function that does the work.
#include "app/lirvanto_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "app/commands/audio_actions.h"
#include "app/commands/clipboard_actions.h"
#include "app/commands/lookup_command.h"
#include "app/commands/return_key.h"
#include "app/commands/show_result.h"
#include "app/commands/speech_actions.h"
#include "app/window/display.h"
#include "app/window/fonts.h"
#include "app/window/window_builder.h"
#include "app/window/window_texts.h"
#include "lookup/sources/site_settings.h"

using namespace lirvanto;

// The order matters: the wiring steps need both the widgets and the commands, and setting the
// focus needs the word field.
LirvantoApp::LirvantoApp(QWidget* root_window) : QObject(root_window) {
    set_up_root();
    // The assignment replaces only the WindowWidgets part of this object. The commands hold
    // references to that same part, so they see the widgets put here.
    static_cast<WindowWidgets&>(*this) = build_window(root_window, PRIMARY_SITE_LABEL);
    create_commands();
    wire_buttons();
    wire_history();
    wire_keys();
    entry->setFocus();
    bring_to_front();
}

// Defined here because the header only declares the command classes, and unique_ptr needs their
// full types to delete them.
LirvantoApp::~LirvantoApp() = default;

void LirvantoApp::set_up_root() {
    // The root is taken from parent(), since `root` is not filled in until the widgets are built.
    set_up_root_window(qobject_cast<QWidget*>(parent()), PRIMARY_SITE_LABEL);
}

void LirvantoApp::create_commands() {
    lookup_ = std::make_unique<LookupCommand>(this, *this, *this);
    // The callback dereferences clipboard_poll_ through _poll_clipboard(), so it may run only
    // after this assignment is complete.
    clipboard_poll_ = std::make_unique<ClipboardPoll>(this, *this, [this] { _poll_clipboard(); });
    audio_ = std::make_unique<AudioActions>(this, *this, *this);
    speech_ = std::make_unique<SpeechActions>(*this, *this);
}

// On macOS: come to the front at launch without staying above other windows afterwards.
void LirvantoApp::bring_to_front() {
    if (!IS_MAC) return;
    // Changing a window flag hides the window in Qt, hence the show() after each change.
    root->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    root->show();
    root->raise();
    root->activateWindow();
    // A zero timer fires once control is back in the event loop, after the window has been raised.
    // With `root` as its context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, root, [window = root] {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        window->show();
    });
}

void LirvantoApp::_set_colored(const std::u32string& plain, std::optional<int> accent_index) {
    paint_stressed_word(txt, plain, accent_index);
}

void LirvantoApp::_set_audio(const std::optional<std::string>& url) {
    set_audio(*this, *this, url);
}

void LirvantoApp::_set_other_accented(const std::vector<std::u32string>& forms) {
    paint_other_accented(other_accented_label, forms);
}

// The event is ignored, so the callers below that have no key press can use this too.
void LirvantoApp::fetch_word(QKeyEvent* /*event*/) {
    // A new lookup stops the word still being said.
    speech_->stop();
    lookup_->fetch_word();
}

void LirvantoApp::_cancel_lookup() { lookup_->cancel(); }

bool LirvantoApp::_lookup_running() const { return lookup_->running(); }

void LirvantoApp::save_result(const QString& word, const std::u32string& accented,
                              std::optional<int> accent_idx) {
    // Without the namespace the name would find this member and not the free function; the
    // clipboard operations below are qualified for the same reason.
    lirvanto::save_result(*this, word, accented, accent_idx);
}

void LirvantoApp::_add_history(const QString& word, const LookupResult& result) {
    add_history(*this, *this, word, result);
}

void LirvantoApp::_show_history_row(int row) { show_history_row(*this, *this, row); }

void LirvantoApp::_look_up_history_row(int row) {
    const std::optional<QString> word = history_word(*this, row);
    if (!word) return;
    // fetch_word() is given no word, so the row's input has to be in the field's variable before
    // the call.
    word_var.set(*word);
    fetch_word();
}

void LirvantoApp::toggle_clipboard_monitor() {
    lirvanto::toggle_clipboard_monitor(*this, *this, *clipboard_poll_);
}

void LirvantoApp::_poll_clipboard() { poll_clipboard(*this, *this, *clipboard_poll_); }

void LirvantoApp::paste_from_clipboard() {
    // A lookup follows only when the paste reports true, and it goes through fetch_word() so that
    // speech stops as well.
    if (lirvanto::paste_from_clipboard(*this, *this)) fetch_word();
}

void LirvantoApp::copy_accented_to_clipboard() {
    lirvanto::copy_accented_to_clipboard(*this, *this);
}

void LirvantoApp::play_audio() { audio_->play_audio(); }

// Does nothing while the speak button is disabled or no result is shown.
void LirvantoApp::speak_word() { speech_->speak_shown(); }

// An index past the shown word's list is ignored.
void LirvantoApp::_speak_other_accented(std::size_t index) { speech_->speak_other_accented(index); }
