/*
 * Works out whether a result can be said and paints the speak button from that answer. The reason
 * doubles as the verdict: an empty one means the word can be said.
 */
#include "app/commands/speak_state.h"

#include "app/window/speak_button.h"
#include "app/window/speech_texts.h"

namespace lirvanto {

SpeakState speak_state(const AppState& s, const LookupResult& result) {
    SpeakState state{ukrainian_phonemes(result.plain, result.accent_index), QString()};
    // A missing program outranks an unspeakable word, so with both the tooltip is about espeak-ng.
    if (!s.espeak_program) {
        state.reason = texts::espeak_needed();
    } else if (!state.spoken.speakable()) {
        const std::string_view text = describe_unspeakable(*state.spoken.unspeakable);
        // A string_view need not end in a null character, so its length is passed along.
        state.reason = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return state;
}

void paint_speak_state(WindowWidgets& w, const AppState& s) {
    if (!s.shown_result) {
        paint_speak_button(w.btn_speak, false,
                           s.espeak_program ? QString() : texts::espeak_needed());
        return;
    }
    const SpeakState state = speak_state(s, *s.shown_result);
    paint_speak_button(w.btn_speak, state.can_speak(), state.reason);
}

}  // namespace lirvanto
