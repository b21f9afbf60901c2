/*
 * Makes the rows, labels and buttons of a window column and works out widget sizes from font
 * metrics. The sizing functions read a widget's font at the moment of the call, so the font has to
 * be set first; one set later leaves the old size in place. Buttons are made without a size, and
 * size_button_row fixes them together once their texts are known.
 */
#include "app/window/layout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "app/window/button_size.h"
#include "app/window/fixed_size_button.h"

namespace lirvanto {

namespace {

// QLineEdit's size hint is this many 'x' wide, plus its frame and margins.
constexpr int LINE_EDIT_HINT_CHARS = 17;

}  // namespace

QHBoxLayout* add_row(QVBoxLayout* column, RowPadding padding, bool full_width) {
    // The frame carries the vertical padding, and the returned layout belongs to it, so the row
    // lives exactly as long as its frame.
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, padding.above, 0, padding.below);
    row->setSpacing(0);
    if (full_width)
        column->addWidget(frame);
    else
        column->addWidget(frame, 0, Qt::AlignHCenter);
    return row;
}

void add_padded(QHBoxLayout* row, QWidget* widget, int padding) {
    // The layout's own spacing is 0, so neighbours' paddings add up: two widgets padded by 6 stand
    // 12 pixels apart.
    if (padding > 0) row->addSpacing(padding);
    row->addWidget(widget);
    if (padding > 0) row->addSpacing(padding);
}

QLabel* make_label(const QString& text, const FontSpec& font) {
    auto* label = new QLabel(text);
    label->setFont(make_font(font));
    return label;
}

FixedSizeButton* make_button(const QString& text, const FontSpec& font) {
    auto* button = new FixedSizeButton(text);
    button->setFont(make_font(font));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

int char_width(const QFont& font) { return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')); }

// With an 'x' 7 wide and a hint of 127, chrome is 127 - 17 * 7 = 8; 28 characters of a zero 8 wide
// then give 28 * 8 + 8 = 232.
void set_width_in_chars(QLineEdit* field, int chars) {
    const QFontMetrics metrics(field->font());
    // What the style adds around the text: frame and margins.
    const int chrome = field->sizeHint().width() -
                       LINE_EDIT_HINT_CHARS * metrics.horizontalAdvance(QLatin1Char('x'));
    field->setFixedWidth(chars * char_width(field->font()) + chrome);
}

int width_in_chars(QPushButton* button, int chars) {
    const QSize text(chars * char_width(button->font()), QFontMetrics(button->font()).height());
    return button_style_size(button, button->text(), text).width();
}

void size_button_row(std::initializer_list<RowButton> row) {
    // Two passes, because the common height is known only after the last button is measured:
    // heights 24 and 27 make both 27. A measured width of 90 with a min_width of 120 becomes 120.
    std::vector<QSize> sizes;
    int height = 0;
    for (const RowButton& b : row) {
        sizes.push_back(button_size_for(b.button, b.texts));
        height = std::max(height, sizes.back().height());
    }
    std::size_t i = 0;
    for (const RowButton& b : row)
        b.button->setFixedSize(std::max(sizes[i++].width(), b.min_width), height);
}

void set_one_line_size(QTextEdit* view, int chars) {
    const QFontMetrics metrics(view->font());
    const int chrome =
        2 * view->frameWidth() + 2 * static_cast<int>(view->document()->documentMargin());
    view->setFixedHeight(metrics.lineSpacing() + chrome);
    // A minimum of one character lets the layout squeeze the view in a narrow window; the maximum
    // stops the expanding policy at `chars`.
    view->setMinimumWidth(char_width(view->font()) + chrome);
    view->setMaximumWidth(chars * char_width(view->font()) + chrome);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace lirvanto
