/*
 * Keeps a button's default and current colours as text in dynamic properties on the button itself,
 * and derives its style sheet from them. Recording must come first: until then the defaults read
 * as empty, so whatever colour is set counts as changed. Each setter stores one colour and then
 * rebuilds the whole sheet, so the normal and hover rules don't overwrite each other.
 */
#include "app/button_colours.h"

#include <QPalette>
#include <QPushButton>
#include <QVariant>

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

void apply_style_sheet(QPushButton* button) {
    QString sheet;
    const QString bg = property_text(button, CURRENT_BG);
    // The comparison is textual. Recorded defaults have the form "#rrggbb" in lower case, so
    // setting "#FFFFFF" over a default of "#ffffff" still yields a rule.
    if (!bg.isEmpty() && bg != property_text(button, DEFAULT_BG))
        sheet += QStringLiteral("QPushButton { background-color: %1; }").arg(bg);
    const QString active = property_text(button, CURRENT_ACTIVE_BG);
    if (!active.isEmpty() && active != property_text(button, DEFAULT_ACTIVE_BG))
        sheet += QStringLiteral("QPushButton:hover { background-color: %1; }").arg(active);
    // With both colours back at their defaults the sheet is empty, which returns the drawing to
    // the native style.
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
