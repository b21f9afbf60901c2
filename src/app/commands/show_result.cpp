/*
 * Puts one lookup's outcome on the widgets and into the shared state, or takes it off again. Both
 * directions reset the same widgets, so a part added to one belongs in the other as well. In both,
 * the speak button comes last, because it is worked out from the stored result and not from an
 * argument.
 */
#include "app/commands/show_result.h"

#include <QPushButton>

#include "app/commands/speak_state.h"
#include "app/window/button_colours.h"
#include "app/window/display.h"
#include "app/window/qt_text.h"
#include "app/window/window_texts.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/word_form.h"

namespace lirvanto {

void set_audio(WindowWidgets& w, AppState& s, const std::optional<std::string>& url) {
    s.audio_url = url;
    // The state keeps the address as it came, even an empty one; only the button treats the two
    // cases alike.
    paint_audio_button(w.btn_audio, url && !url->empty(), texts::audio_button(PRIMARY_SITE_LABEL),
                       {w.audio_btn_default_bg, w.audio_btn_default_active_bg});
}

void show_result(WindowWidgets& w, AppState& s, const QString& word, const LookupResult& result) {
    paint_stressed_word(w.txt, result.plain, result.accent_index);
    w.accented_var.set(to_qstring(result.accented));
    set_audio(w, s, result.audio_url);
    paint_other_accented(w.other_accented_label, result.other_accented);
    // Another form than the word looked up: its stress may not be the word's.
    const bool other_form = !is_same_word(result.plain, to_u32(word));
    // Set for either answer, so the muting left by an earlier word goes when the next one matches.
    set_view_muted(w.txt, other_form);
    if (other_form)
        paint_dictionary_form(w.dictionary_form_label, word, result.accented);
    else
        clear_dictionary_form(w.dictionary_form_label);
    s.shown_result = result;
    paint_speak_state(w, s);
}

void clear_result(WindowWidgets& w, AppState& s) {
    paint_stressed_word(w.txt, std::u32string(), std::nullopt);
    set_view_muted(w.txt, false);
    w.accented_var.set(QString());
    set_audio(w, s, std::nullopt);
    paint_other_accented(w.other_accented_label, {});
    clear_dictionary_form(w.dictionary_form_label);
    // Emptied before the repaint, which would otherwise still judge the old result.
    s.shown_result.reset();
    paint_speak_state(w, s);
}

}  // namespace lirvanto
