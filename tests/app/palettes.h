/*
 * Builds a light and a dark QPalette and puts one in force for the whole application for the
 * length of a block. A test passes either palette, or a changed copy, to a PaletteScope and draws
 * its widgets while that object lives; leaving the block brings back the palette that was set
 * before. Both the light palette and the scope go through QApplication, so the application object
 * has to exist first.
 */
#pragma once

// The two palettes the window is checked in: the style's own light one, and a dark one as
// a desktop's dark theme sets it through QPalette.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>

namespace lirvanto::test {

inline QPalette light_palette() { return QApplication::style()->standardPalette(); }

inline QPalette dark_palette() {
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2B), base(0x1E, 0x1E, 0x1E), text(0xEE, 0xEE, 0xEE);
    // Active and Inactive get the same colours, so a window drawn without the focus looks like one
    // that has it.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x45, 0x45, 0x45));
        p.setColor(group, QPalette::Mid, QColor(0x33, 0x33, 0x33));
        p.setColor(group, QPalette::Dark, QColor(0x18, 0x18, 0x18));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    // Disabled differs in its grey texts and flatter button; roles not set here keep what the
    // default QPalette gives them.
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
    return p;
}

// Applies a palette to the whole application while it lives.
class PaletteScope {
  public:
    // The member is initialised before the body runs, so it holds the palette from before the
    // change.
    explicit PaletteScope(const QPalette& palette) : previous_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(previous_); }
    // A copy would restore the old palette a second time, possibly after another one was set.
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

  private:
    QPalette previous_;
};

}  // namespace lirvanto::test
