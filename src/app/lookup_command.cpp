// The lookup command: the word field to the two sources, the outcome to the display and
// to the results log.
#include <QMessageBox>

#include "app/lirvanto_app.h"
#include "app/qt_text.h"
#include "app/results_log.h"
#include "app/window_texts.h"
#include "lookup/fallback_source.h"
#include "lookup/primary_source.h"
#include "lookup/text.h"

using namespace lirvanto;

void LirvantoApp::fetch_word(QKeyEvent* /*event*/) {
    // The field keeps what the user typed; only the looked-up word is trimmed.
    const std::u32string typed = to_u32(word_var.get());
    const std::u32string word(trim(typed));
    if (word.empty()) {
        QMessageBox::warning(root, texts::warning_title(), texts::empty_word());
        return;
    }

    std::optional<LookupResult> result = fetch_from_primary_dictionary(word);
    if (!result) result = fetch_from_fallback_dictionary(word);
    if (!result) {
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
