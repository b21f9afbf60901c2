#include "app/window/button_colours.h"

#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <QVariant>

#include "app/window/contrast.h"

namespace lirvanto {

namespace {

// The state lives on the button itself, so any code holding the button can recolour it.
constexpr const char* DEFAULT_BG = "lirvanto_default_bg";
constexpr const char* DEFAULT_ACTIVE_BG = "lirvanto_default_active_bg";
constexpr const char* CURRENT_BG = "lirvanto_bg";
constexpr const char* CURRENT_ACTIVE_BG = "lirvanto_active_bg";

QString property_text(const QPushButton* button, const char* name) {
    return button->property(name).toString();
}

// Black or white, whichever reads better on `background`: the palette's own button text
// may be white, as in a dark theme, and white on light green is 1.4:1.
QColor text_colour_on(const QColor& background) {
    return contrast_ratio(background, Qt::black) >= contrast_ratio(background, Qt::white)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

// A coloured button is drawn as a flat box in exactly its colour: the native bevel
// would shade the colour into a gradient. The box's border and padding keep the native
// button's size, so colouring a button does not move its neighbours. With both colours
// back at their recorded values the sheet is empty and the native look returns whole.
void apply_style_sheet(QPushButton* button) {
    const QString bg = property_text(button, CURRENT_BG);
    const QString active = property_text(button, CURRENT_ACTIVE_BG);
    const bool bg_set = !bg.isEmpty() && bg != property_text(button, DEFAULT_BG);
    const bool active_set = !active.isEmpty() && active != property_text(button, DEFAULT_ACTIVE_BG);
    QString sheet;
    if (bg_set || active_set) {
        const QColor base = bg_set ? QColor(bg) : button->palette().color(QPalette::Button);
        const QString base_name = bg_set ? bg : base.name();
        sheet = QStringLiteral(
                    "QPushButton { background-color: %1; border: 1px solid %2;"
                    " border-radius: 3px; padding: 3px; color: %4; }"
                    " QPushButton:pressed { background-color: %3; }")
                    .arg(base_name, base.darker(140).name(), base.darker(110).name(),
                         text_colour_on(base).name());
        if (active_set)
            sheet +=
                QStringLiteral(" QPushButton:hover:!pressed { background-color: %1; }").arg(active);
    }
    if (sheet != button->styleSheet()) button->setStyleSheet(sheet);
}

}  // namespace

ButtonColours record_button_colours(QPushButton* button) {
    // The style draws both the normal and the hover look from the palette's button colour.
    const QString native = button->palette().color(QPalette::Button).name();
    button->setProperty(DEFAULT_BG, native);
    button->setProperty(DEFAULT_ACTIVE_BG, native);
    button->setProperty(CURRENT_BG, native);
    button->setProperty(CURRENT_ACTIVE_BG, native);
    return {native, native};
}

void set_button_background(QPushButton* button, const QString& colour) {
    button->setProperty(CURRENT_BG, colour);
    apply_style_sheet(button);
}

void set_button_active_background(QPushButton* button, const QString& colour) {
    button->setProperty(CURRENT_ACTIVE_BG, colour);
    apply_style_sheet(button);
}

ButtonColours button_colours(const QPushButton* button) {
    return {property_text(button, CURRENT_BG), property_text(button, CURRENT_ACTIVE_BG)};
}

}  // namespace lirvanto
