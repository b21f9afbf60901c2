// The one place where the widgets meet the commands: what each button, the history and
// the window's keys run.
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include <utility>
#include <vector>

#include "app/commands/anki_export_dialog.h"
#include "app/commands/handler_guard.h"
#include "app/commands/history.h"
#include "app/commands/lookup_command.h"
#include "app/commands/return_key.h"
#include "app/commands/speech_actions.h"
#include "app/lirvanto_app.h"
#include "app/window/display.h"
#include "app/window/speech_texts.h"
#include "audio/downloaded.h"
#include "lookup/text/text.h"

using namespace lirvanto;

namespace {

template <typename Op>
void on_click(QPushButton* button, LirvantoApp* app, const char* name, Op op) {
    QObject::connect(button, &QPushButton::clicked, app, [app, button, name, op] {
        // A button that has the focus got it from Tab, and keeps it; after a click the
        // next key typed goes to the word field.
        if (!button->hasFocus()) app->entry->setFocus(Qt::OtherFocusReason);
        run_handler(name, [app, &op] { op(app); });
    });
}

}  // namespace

void LirvantoApp::wire_buttons() {
    on_click(btn_fetch, this, "fetch_word", [](LirvantoApp* app) { app->fetch_word(); });
    on_click(btn_clip_toggle, this, "toggle_clipboard_monitor",
             [](LirvantoApp* app) { app->toggle_clipboard_monitor(); });
    on_click(btn_paste, this, "paste_from_clipboard",
             [](LirvantoApp* app) { app->paste_from_clipboard(); });
    on_click(btn_copy, this, "copy_accented_to_clipboard",
             [](LirvantoApp* app) { app->copy_accented_to_clipboard(); });
    on_click(btn_audio, this, "play_audio", [](LirvantoApp* app) { app->play_audio(); });
    on_click(btn_speak, this, "speak_word", [](LirvantoApp* app) { app->speak_word(); });
    auto* speak = new QShortcut(texts::speak_shortcut(), root);
    connect(speak, &QShortcut::activated, this,
            [this] { run_handler("speak_word", [this] { speak_word(); }); });
    connect(other_accented_label, &QLabel::linkActivated, this, [this](const QString& href) {
        if (const std::optional<std::size_t> index = other_accented_link(href))
            run_handler("speak_word", [&] { _speak_other_accented(*index); });
    });
}

// Selecting a row shows it again, its word in the word field; Return, a double-click or
// the menu look its word up again. Each lookup's result becomes the newest row. The
// keyboard moves through the list (after Ctrl+H) until Tab or Esc.
void LirvantoApp::wire_history() {
    lookup_->on_result = [this](const QString& word, const LookupResult& result) {
        _add_history(word, result);
    };
    connect(history_list, &QListWidget::currentRowChanged, this, [this](int index) {
        run_handler("show_history_row", [&] { _show_history_row(index); });
    });
    // A click shows the row (the one already selected too) and gives the keyboard back to
    // the word field, which now holds the row's word; so do a double-click and the menu,
    // which look it up again.
    connect(history_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        run_handler("show_history_row", [&] { _show_history_row(history_list->row(item)); });
        entry->setFocus(Qt::MouseFocusReason);
    });
    connect(history_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        run_handler("fetch_word", [&] { _look_up_history_row(history_list->row(item)); });
        entry->setFocus(Qt::MouseFocusReason);
    });
    // The export of the whole log as an Anki deck: from the menu and with Ctrl+E.
    auto* anki = new AnkiExportCommand(root);
    // This run's downloaded recordings go on the cards too, as their first sound.
    anki->set_recordings([this] {
        RecordingFiles found;
        for (const HistoryEntry& row : history) {
            if (!row.result.audio_url) continue;
            if (auto file = audio::downloaded_recording(*row.result.audio_url))
                found.emplace(u32_to_utf8(row.result.accented), *file);
        }
        return found;
    });
    connect(history_list, &QWidget::customContextMenuRequested, this,
            [this, anki](const QPoint& pos) {
                if (const std::optional<int> row = run_history_menu(
                        *this, *this, pos, [anki] { anki->ask_and_start(); }, speech_.get())) {
                    run_handler("fetch_word", [&] { _look_up_history_row(*row); });
                    entry->setFocus(Qt::OtherFocusReason);
                }
            });
    auto* reach = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), root);
    connect(reach, &QShortcut::activated, this,
            [this] { history_list->setFocus(Qt::ShortcutFocusReason); });
}

// Return and keypad Enter belong to the lookup whichever widget has the focus. The
// history reads the log once the window is on the screen, so that reading it never holds
// the window up.
void LirvantoApp::wire_keys() {
    WindowKeys::Actions actions;
    actions.look_up = [this](QKeyEvent* key) { fetch_word(key); };
    actions.look_up_history_row = [this] { _look_up_history_row(history_list->currentRow()); };
    // Esc ends a running lookup, and leaves the word field ready for the next word: its
    // text selected, as the end of a lookup leaves it.
    actions.escape = [this](bool in_history) {
        _cancel_lookup();
        if (in_history) entry->setFocus(Qt::OtherFocusReason);
        entry->selectAll();
    };
    actions.leave_history = [this](bool backwards) {
        if (backwards)
            entry_accented->setFocus(Qt::BacktabFocusReason);
        else
            entry->setFocus(Qt::TabFocusReason);
    };
    actions.first_shown = [this] {
        speech_->find_program();
        history_reader_.start(this, logged_rows, [this](std::vector<HistoryEntry> rows) {
            add_logged_history(*this, *this, std::move(rows));
        });
    };
    keys_ = new WindowKeys(this, root, history_list, std::move(actions));
    qApp->installEventFilter(keys_);
}
