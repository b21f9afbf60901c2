// The lookup command: the word field to the two sources on the worker, the outcome to the
// display and to the results log.
#include "app/commands/lookup_command.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <stdexcept>

#include "app/commands/handler_guard.h"
#include "app/commands/log_writer.h"
#include "app/commands/lookup_runner.h"
#include "app/commands/show_result.h"
#include "app/window/busy_cursor.h"
#include "app/window/qt_text.h"
#include "app/window/status_line.h"
#include "app/window/window_texts.h"
#include "app/window/word_input.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/text.h"
#include "records/results_log.h"

namespace lirvanto {

void save_result(const QString& word, const std::u32string& accented,
                 std::optional<int> accent_idx) {
    queue_result_row(results_log_name(), to_utf8(word), u32_to_utf8(accented), accent_idx);
}

LookupCommand::LookupCommand(QObject* ui, WindowWidgets& widgets, AppState& state)
    : w_(widgets), s_(state), runner_(std::make_unique<LookupRunner>(ui)) {}

LookupCommand::~LookupCommand() = default;

void LookupCommand::fetch_word() {
    // The field keeps what the user typed; the looked-up and logged word is cleaned of
    // control characters and trimmed. A word copied from a textbook carries its stress
    // mark, and the sites know it without, with the plain apostrophe.
    const std::u32string word = clean_typed_word(to_u32(w_.word_var.get()));
    std::u32string query = site_query_form(word);
    if (query.empty()) {
        // A lookup still running goes on.
        QMessageBox::warning(w_.root, texts::warning_title(), texts::empty_word());
        return;
    }

    // What the field held when the lookup started: the outcome selects it only if the
    // user has not edited it since.
    field_text_ = w_.entry->text();
    // The window stays live while the sources run; the wait cursor and the status line
    // say that a lookup is under way.
    if (!busy_) busy_ = std::make_unique<BusyCursor>();
    w_.status_line->setText(asking_site(PRIMARY_SITE_LABEL));
    runner_->start(
        std::move(query), [this] { w_.status_line->setText(asking_site(FALLBACK_SITE_LABEL)); },
        [this, word = to_qstring(word)](LookupOutcome outcome) {
            if (outcome.error) {
                end_indication();
                // Reported as a failure of the command; the display keeps what it showed.
                run_handler("fetch_word", [&] { throw std::runtime_error(*outcome.error); });
            } else if (!outcome.result) {
                end_indication();
                apply_failure();
            } else {
                apply_result(word, *outcome.result);
                end_indication();
            }
        });
}

void LookupCommand::apply_result(const QString& word, const LookupResult& result) {
    show_result(w_, s_, word, result);
    if (on_result) on_result(word, result);
    select_looked_up_word();
    save_result(word, result.accented, result.accent_index);
}

void LookupCommand::apply_failure() {
    // The previous result stays on display until the user has read the message.
    QMessageBox::critical(w_.root, texts::error_title(),
                          texts::lookup_failed(PRIMARY_SITE_LABEL, FALLBACK_SITE_LABEL));
    clear_result(w_, s_);
    select_looked_up_word();
}

void LookupCommand::select_looked_up_word() {
    // Only the field's selection changes, never the focus: a button reached with Tab
    // keeps it.
    if (w_.entry->text() == field_text_) w_.entry->selectAll();
}

void LookupCommand::cancel() {
    if (!runner_->running()) return;
    runner_->cancel();
    end_indication();
}

bool LookupCommand::running() const { return runner_->running(); }

void LookupCommand::end_indication() {
    runner_->finished();
    w_.status_line->clear();
    busy_.reset();
}

}  // namespace lirvanto
