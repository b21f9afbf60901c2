#pragma once

#include "app/window/window_widgets.h"

class QWidget;

namespace lirvanto {

// The window's size when it opens.
inline constexpr int WINDOW_WIDTH = 880;
inline constexpr int WINDOW_HEIGHT = 580;

// Builds every widget of `root`, top to bottom, with its font, size and place, its
// accessible name and its place in the Tab order. `primary_site_label` is shown on the
// pronunciation button. Nothing is connected here: what the widgets do is wired by the
// application.
WindowWidgets build_window(QWidget* root, const char* primary_site_label);

// The top-level window itself: its title, its size, and the face of every message box,
// whichever code opens one.
void set_up_root_window(QWidget* root, const char* primary_site_label);

}  // namespace lirvanto
