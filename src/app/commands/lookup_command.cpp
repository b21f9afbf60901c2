// The lookup command: the word field to the two sources on the worker, the outcome to the
// display and to the results log.
#include "app/commands/lookup_command.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/commands/handler_guard.h"
#include "app/commands/log_writer.h"
#include "app/commands/lookup_runner.h"
#include "app/commands/show_result.h"
#include "app/window/busy_cursor.h"
#include "app/window/dialogs.h"
#include "app/window/display.h"
#include "app/window/qt_text.h"
#include "app/window/status_line.h"
#include "app/window/window_texts.h"
#include "app/window/word_input.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/text.h"
#include "records/results_log.h"

namespace lirvanto {

namespace {

QString failure_reason(SiteFailure::Kind kind) {
    switch (kind) {
        case SiteFailure::Kind::connect:
            return texts::site_no_connection();
        case SiteFailure::Kind::timeout:
            return texts::site_timed_out();
        case SiteFailure::Kind::unreadable:
            return texts::site_unreadable();
        case SiteFailure::Kind::none:
        case SiteFailure::Kind::not_found:
            break;
    }
    return texts::site_not_found();
}

QString detail_line(const char* site_label, const SiteFailure& failure) {
    return QStringLiteral("%1: %2").arg(QLatin1String(site_label),
                                        QString::fromStdString(failure.detail));
}

}  // namespace

void save_result(const AppState& s, const QString& word, const std::u32string& accented,
                 std::optional<int> accent_idx) {
    // Resolved now: the row belongs to the log of the directory the lookup ended in, which
    // is also the one the history reads, and its count is kept under the same path.
    std::error_code error;
    std::filesystem::path log = std::filesystem::absolute(results_log_name(), error);
    if (error) log = results_log_name();
    queue_result_row(s.logged_rows, std::move(log), to_utf8(word), u32_to_utf8(accented),
                     accent_idx);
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
    // The result on display is old from now on: drawn muted until the lookup ends.
    if (!runner_->running()) shown_muted_ = is_view_muted(w_.txt);
    set_view_muted(w_.txt, true);
    w_.status->set_source({});
    w_.status->set_lookup(asking_site(PRIMARY_SITE_LABEL));
    runner_->start(
        std::move(query), [this] { w_.status->set_lookup(asking_site(FALLBACK_SITE_LABEL)); },
        [this, word = to_qstring(word)](LookupOutcome outcome) {
            if (outcome.error) {
                end_indication(true);
                // Reported as a failure of the command; the display keeps what it showed.
                run_handler("fetch_word", [&] { throw std::runtime_error(*outcome.error); });
            } else if (!outcome.result) {
                end_indication(true);
                apply_failure(outcome.primary_failure, outcome.fallback_failure);
            } else {
                const bool primary = outcome.primary_failure.kind == SiteFailure::Kind::none;
                apply_result(word, *outcome.result,
                             primary ? PRIMARY_SITE_LABEL : FALLBACK_SITE_LABEL);
                end_indication(false);
            }
        });
}

void LookupCommand::apply_result(const QString& word, const LookupResult& result,
                                 const char* site_label) {
    show_result(w_, s_, word, result);
    w_.status->set_source(source_site(site_label));
    if (on_result) on_result(word, result);
    select_looked_up_word();
    save_result(s_, word, result.accented, result.accent_index);
}

void LookupCommand::apply_failure(const SiteFailure& primary, const SiteFailure& fallback) {
    // The previous result stays on display until the user has read the message.
    show_message(w_.root, QMessageBox::Critical, texts::error_title(),
                 texts::lookup_failed(PRIMARY_SITE_LABEL, FALLBACK_SITE_LABEL),
                 texts::site_line(PRIMARY_SITE_LABEL, failure_reason(primary.kind)) + u'\n' +
                     texts::site_line(FALLBACK_SITE_LABEL, failure_reason(fallback.kind)),
                 detail_line(PRIMARY_SITE_LABEL, primary) + u'\n' +
                     detail_line(FALLBACK_SITE_LABEL, fallback));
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
    end_indication(true);
}

bool LookupCommand::running() const { return runner_->running(); }

void LookupCommand::end_indication(bool result_kept) {
    runner_->finished();
    if (result_kept) set_view_muted(w_.txt, shown_muted_);
    w_.status->set_lookup({});
    busy_.reset();
}

}  // namespace lirvanto
