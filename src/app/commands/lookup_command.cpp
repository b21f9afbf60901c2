// The lookup command: the word field to the two sources on the worker, the outcome to the
// display and to the results log.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <stdexcept>

#include "app/commands/handler_guard.h"
#include "app/commands/log_writer.h"
#include "app/commands/lookup_runner.h"
#include "app/lirvanto_app.h"
#include "app/window/busy_cursor.h"
#include "app/window/qt_text.h"
#include "app/window/status_line.h"
#include "app/window/word_input.h"
#include "app/window_texts.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/text.h"
#include "records/results_log.h"

using namespace lirvanto;

void LirvantoApp::fetch_word(QKeyEvent* /*event*/) {
    // The field keeps what the user typed; the looked-up and logged word is cleaned of
    // control characters and trimmed. A word copied from a textbook carries its stress
    // mark, and the sites know it without, with the plain apostrophe.
    const std::u32string word = clean_typed_word(to_u32(word_var.get()));
    std::u32string query = site_query_form(word);
    if (query.empty()) {
        // A lookup still running goes on.
        QMessageBox::warning(root, texts::warning_title(), texts::empty_word());
        return;
    }

    // What the field held when the lookup started: the outcome selects it only if the
    // user has not edited it since.
    lookup_field_text_ = entry->text();
    // The window stays live while the sources run; the wait cursor and the status line
    // say that a lookup is under way.
    if (!lookup_busy_) lookup_busy_ = std::make_unique<BusyCursor>();
    status_line->setText(asking_site(PRIMARY_SITE_LABEL));
    lookup_runner_->start(
        std::move(query), [this] { status_line->setText(asking_site(FALLBACK_SITE_LABEL)); },
        [this, word = to_qstring(word)](LookupOutcome outcome) {
            if (outcome.error) {
                _end_lookup_indication();
                // Reported as a failure of the command; the display keeps what it showed.
                run_handler("fetch_word", [&] { throw std::runtime_error(*outcome.error); });
            } else if (!outcome.result) {
                _end_lookup_indication();
                _apply_failure();
            } else {
                _apply_result(word, *outcome.result);
                _end_lookup_indication();
            }
        });
}

void LirvantoApp::_apply_result(const QString& word, const LookupResult& result) {
    _show_result(word, result);
    _add_history(word, result);
    _select_looked_up_word();
    save_result(word, result.accented, result.accent_index);
}

void LirvantoApp::_apply_failure() {
    // The previous result stays on display until the user has read the message.
    QMessageBox::critical(root, texts::error_title(), texts::lookup_failed());
    _set_colored(std::u32string(), std::nullopt);
    accented_var.set(QString());
    _set_audio(std::nullopt);
    _set_other_accented({});
    _set_dictionary_form(QString(), nullptr);
    _select_looked_up_word();
}

void LirvantoApp::_select_looked_up_word() {
    // Only the field's selection changes, never the focus: a button reached with Tab
    // keeps it.
    if (entry->text() == lookup_field_text_) entry->selectAll();
}

void LirvantoApp::_cancel_lookup() {
    if (!lookup_runner_->running()) return;
    lookup_runner_->cancel();
    _end_lookup_indication();
}

bool LirvantoApp::_lookup_running() const { return lookup_runner_->running(); }

void LirvantoApp::_end_lookup_indication() {
    lookup_runner_->finished();
    status_line->clear();
    lookup_busy_.reset();
}

void LirvantoApp::save_result(const QString& word, const std::u32string& accented,
                              std::optional<int> accent_idx) {
    // Written by the log's own thread: its lock wait never holds up the window.
    queue_result_row(results_log_name(), to_utf8(word), u32_to_utf8(accented), accent_idx);
}
