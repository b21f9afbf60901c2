// The lookup command: the word field to the two sources, the outcome to the display and
// to the results log.
#include <QMessageBox>

#include "app/busy_cursor.h"
#include "app/lirvanto_app.h"
#include "app/qt_text.h"
#include "app/results_log.h"
#include "app/window_texts.h"
#include "app/word_input.h"
#include "lookup/fallback_source.h"
#include "lookup/primary_source.h"
#include "lookup/text.h"

using namespace lirvanto;

void LirvantoApp::fetch_word(QKeyEvent* /*event*/) {
    // The field keeps what the user typed; the looked-up and logged word is cleaned of
    // control characters and trimmed. A word copied from a textbook carries its stress
    // mark, and the sites know it without, with the plain apostrophe.
    const std::u32string word = clean_typed_word(to_u32(word_var.get()));
    const std::u32string query = site_query_form(word);
    if (query.empty()) {
        QMessageBox::warning(root, texts::warning_title(), texts::empty_word());
        return;
    }

    // The window takes no input until the sources and the log are done; the wait cursor
    // says so.
    BusyCursor busy;
    std::optional<LookupResult> result = fetch_from_primary_dictionary(query);
    if (!result) result = fetch_from_fallback_dictionary(query);
    if (!result) {
        busy.end();
        // The previous result stays on display until the user has read the message.
        QMessageBox::critical(root, texts::error_title(), texts::lookup_failed());
        _set_colored(std::u32string(), std::nullopt);
        accented_var.set(QString());
        _set_audio(std::nullopt);
        _set_other_accented({});
        return;
    }

    _set_colored(result->plain, result->accent_index);
    accented_var.set(to_qstring(result->accented));
    _set_audio(result->audio_url);
    _set_other_accented(result->other_accented);
    save_result(to_qstring(word), result->accented, result->accent_index);
}

void LirvantoApp::save_result(const QString& word, const std::u32string& accented,
                              std::optional<int> accent_idx) {
    append_result_row(results_log_name(), to_utf8(word), u32_to_utf8(accented), accent_idx);
}
