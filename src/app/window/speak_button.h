#pragma once

#include <QString>

class QPushButton;

namespace lirvanto {

class FixedSizeButton;

// The button that says the shown word with espeak-ng: "🗣 読み上げ" at the small size,
// disabled until there is a word to say. It takes no focus from Tab, so the Tab chain is
// the rows' own; Ctrl+P presses it from anywhere in the window.
FixedSizeButton* make_speak_button();

// Enabled or not; the tooltip says what the button does and its shortcut, and when it is
// disabled for a reason, that reason on a line of its own.
void paint_speak_button(QPushButton* button, bool enabled, const QString& reason = QString());

}  // namespace lirvanto
