// The one place where the widgets meet the commands: what each button, the history and
// the window's keys run.
#include <QApplication>
#include <QKeySequence>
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
#include "app/lirvanto_app.h"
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
}

// Selecting a row shows it again; Return, a double-click or the menu look its word up
// again. Each lookup's result becomes the newest row.
void LirvantoApp::wire_history() {
    lookup_->on_result = [this](const QString& word, const LookupResult& result) {
        _add_history(word, result);
    };
    connect(history_list, &QListWidget::currentRowChanged, this, [this](int index) {
        run_handler("show_history_row", [&] { _show_history_row(index); });
    });
    // A click on the row already selected shows it again too.
    connect(history_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        run_handler("show_history_row", [&] { _show_history_row(history_list->row(item)); });
    });
    connect(history_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        run_handler("fetch_word", [&] { _look_up_history_row(history_list->row(item)); });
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
                if (const std::optional<int> row =
                        run_history_menu(*this, *this, pos, [anki] { anki->ask_and_start(); }))
                    run_handler("fetch_word", [&] { _look_up_history_row(*row); });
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
    actions.lookup_running = [this] { return _lookup_running(); };
    actions.cancel_lookup = [this] { _cancel_lookup(); };
    actions.first_shown = [this] {
        history_reader_.start(this, [this](std::vector<HistoryEntry> rows) {
            add_logged_history(*this, *this, std::move(rows));
        });
    };
    keys_ = new WindowKeys(this, root, history_list, std::move(actions));
    qApp->installEventFilter(keys_);
}
