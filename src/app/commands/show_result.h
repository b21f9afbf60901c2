#pragma once

#include <QString>

#include <optional>
#include <string>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// Stores `url` as the current recording and shows on the pronunciation button whether
// there is one (an empty address counts as none).
void set_audio(WindowWidgets& w, AppState& s, const std::optional<std::string>& url);

// Everything the display shows of `result`, the outcome of looking up `word`.
void show_result(WindowWidgets& w, AppState& s, const QString& word, const LookupResult& result);

// No result: the view, the accented field and the lines below it empty, no recording.
void clear_result(WindowWidgets& w, AppState& s);

}  // namespace lirvanto
