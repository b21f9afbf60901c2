#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

#include "app/window/fonts.h"

class QFont;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class QWidget;

namespace lirvanto {

class FixedSizeButton;

// A row's padding above and below, in pixels.
struct RowPadding {
    int above;
    int below;
};

// One row of the window: a frame below the previous one with its vertical padding. Only
// the rows that span the whole width stand from the left; the others are as wide as their
// widgets, centred.
QHBoxLayout* add_row(QVBoxLayout* column, RowPadding padding, bool full_width = false);

// A widget with the same horizontal padding on both sides.
void add_padded(QHBoxLayout* row, QWidget* widget, int padding = 0);

QLabel* make_label(const QString& text, const FontSpec& font);

// A button that never takes Return as "the default button", and takes the focus from
// Tab only: after a click the keyboard stays with the word field. It keeps the layouts of
// the texts size_button_row sizes it for, and paints them.
FixedSizeButton* make_button(const QString& text, const FontSpec& font);

// Widths are given in characters of the widget's own font, counted as its digit zero.
int char_width(const QFont& font);
void set_width_in_chars(QLineEdit* field, int chars);
int width_in_chars(QPushButton* button, int chars);

// One button of a row, with every text it ever shows.
struct RowButton {
    FixedSizeButton* button;
    QStringList texts;
    int min_width = 0;
};

// The buttons of one row take one height, the tallest any of them needs; each is as wide
// as its widest text needs, and keeps that width whichever text it shows.
void size_button_row(std::initializer_list<RowButton> row);

// A text area one line high and `chars` characters wide; longer text wraps below the
// visible line. At large point sizes those characters can be wider than the window, and
// the window keeps its size: the view then takes the width there is, centred, as a packed
// widget would.
void set_one_line_size(QTextEdit* view, int chars);

}  // namespace lirvanto
