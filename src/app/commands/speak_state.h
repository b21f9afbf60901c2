#pragma once

#include <optional>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"
#include "lookup/sources/lookup_result.h"
#include "speech/ukrainian_phonemes.h"

namespace lirvanto {

// What saying `result` with espeak-ng would say, or why it cannot: no program found, no
// stress index, a letter the rules do not know. `reason` is the Japanese text of the last
// three; empty when the result can be said.
struct SpeakState {
    SpokenForm spoken;
    QString reason;
    bool can_speak() const { return reason.isEmpty(); }
};
SpeakState speak_state(const AppState& s, const LookupResult& result);

// The speak button for the result on display: enabled when it can be said, otherwise
// disabled with the reason in its tooltip (none while no result is shown).
void paint_speak_state(WindowWidgets& w, const AppState& s);

}  // namespace lirvanto
