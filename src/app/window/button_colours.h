#pragma once

#include <QString>

#include <optional>

class QPushButton;

namespace lirvanto {

// The colour a button shows when it is on (the clipboard monitor running, a recording
// available): the named colour light green, RGB 144, 238, 144.
inline constexpr const char* LIGHT_GREEN = "lightgreen";

// A button's two backgrounds: the normal one, and the one while the pointer is over it.
// Qt draws the latter from a style sheet ":hover" rule, so it always exists here.
struct ButtonColours {
    QString background;
    std::optional<QString> active_background;
};

// Records the colours the style gave the button; call it right after creating the button.
// The recorded values stand for the native look: setting a background back to its
// recorded value removes that style sheet rule instead of painting the colour, so the
// button looks exactly as it did before it was ever coloured.
ButtonColours record_button_colours(QPushButton* button);

// Sets the normal, or the pointer-over, background to a colour name or "#rrggbb".
void set_button_background(QPushButton* button, const QString& colour);
void set_button_active_background(QPushButton* button, const QString& colour);

// The backgrounds as last set (the recorded ones until then).
ButtonColours button_colours(const QPushButton* button);

}  // namespace lirvanto
