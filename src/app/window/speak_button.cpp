/*
 * Makes the speak button and keeps its enabled state and tooltip in step.
 */
#include "app/window/speak_button.h"

#include <QPushButton>

#include "app/window/fixed_size_button.h"
#include "app/window/fonts.h"
#include "app/window/layout.h"
#include "app/window/speech_texts.h"

namespace lirvanto {

FixedSizeButton* make_speak_button() {
    FixedSizeButton* button = make_button(texts::speak_button(), SMALL_FONT);
    // Has to follow make_button, which sets Qt::TabFocus.
    button->setFocusPolicy(Qt::NoFocus);
    paint_speak_button(button, false);
    return button;
}

void paint_speak_button(QPushButton* button, bool enabled, const QString& reason) {
    button->setEnabled(enabled);
    QString tooltip = texts::speak_tooltip();
    // A reason passed with `enabled` true is ignored; each call rebuilds the tooltip, so an old
    // reason doesn't linger.
    if (!enabled && !reason.isEmpty()) tooltip += QLatin1Char('\n') + reason;
    button->setToolTip(tooltip);
}

}  // namespace lirvanto
