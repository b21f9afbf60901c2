// Building the window: every widget, its font, size and place, the key bindings and the
// button handlers.
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "app/commands/handler_guard.h"
#include "app/commands/lookup_runner.h"
#include "app/lirvanto_app.h"
#include "app/window/busy_cursor.h"
#include "app/window/button_colours.h"
#include "app/window/button_size.h"
#include "app/window/fonts.h"
#include "app/window/status_line.h"
#include "app/window_texts.h"
#include "audio/error_sink.h"

using namespace lirvanto;

namespace {

// Widths are given in characters of the widget's own font, counted as its digit zero.
int char_width(const QFont& font) { return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')); }

// One row of the window: a frame below the previous one with its vertical padding. Only
// the first row spans the whole width; the others are as wide as their widgets, centred
// (the stressed-word view's row spans it too, to centre a view narrower than its width).
QHBoxLayout* add_row(QVBoxLayout* column, int above, int below, bool full_width = false) {
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, above, 0, below);
    row->setSpacing(0);
    if (full_width)
        column->addWidget(frame);
    else
        column->addWidget(frame, 0, Qt::AlignHCenter);
    return row;
}

// A widget with the same horizontal padding on both sides.
void add_padded(QHBoxLayout* row, QWidget* widget, int padding = 0) {
    if (padding > 0) row->addSpacing(padding);
    row->addWidget(widget);
    if (padding > 0) row->addSpacing(padding);
}

QLabel* make_label(const QString& text, const FontSpec& font) {
    auto* label = new QLabel(text);
    label->setFont(make_font(font));
    return label;
}

// A button of fixed size (size_button_row sizes each from all its texts) answers the
// layout's question for its size hint with that size: QPushButton's own hint would lay its
// text out once more, and for the loudspeaker sign that decodes the emoji's picture again.
class FixedSizeButton : public QPushButton {
  public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override {
        return minimumSize() == maximumSize() ? minimumSize() : QPushButton::sizeHint();
    }
};

QPushButton* make_button(const QString& text, const FontSpec& font) {
    auto* button = new FixedSizeButton(text);
    button->setFont(make_font(font));
    // Return belongs to the lookup alone, never to "the default button".
    button->setAutoDefault(false);
    button->setDefault(false);
    // Reached with Tab, never taken by a click: the keyboard stays with the word field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void set_width_in_chars(QLineEdit* field, int chars) {
    const QFontMetrics metrics(field->font());
    // What the style adds around the text: frame and margins.
    const int chrome = field->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    field->setFixedWidth(chars * char_width(field->font()) + chrome);
}

int width_in_chars(QPushButton* button, int chars) {
    const QSize text(chars * char_width(button->font()), QFontMetrics(button->font()).height());
    return button_style_size(button, button->text(), text).width();
}

// One button of a row, with every text it ever shows.
struct RowButton {
    QPushButton* button;
    QStringList texts;
    int min_width = 0;
};

// The buttons of one row take one height, the tallest any of them needs; each is as wide
// as its widest text needs, and keeps that width whichever text it shows.
void size_button_row(std::initializer_list<RowButton> row) {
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

// A text area one line high and `chars` characters wide; longer text wraps below the
// visible line. At large point sizes those characters can be wider than the window, and
// the window keeps its size: the view then takes the width there is, centred, as a packed
// widget would.
void set_one_line_size(QTextEdit* view, int chars) {
    const QFontMetrics metrics(view->font());
    const int chrome =
        2 * view->frameWidth() + 2 * static_cast<int>(view->document()->documentMargin());
    view->setFixedHeight(metrics.lineSpacing() + chrome);
    view->setMinimumWidth(char_width(view->font()) + chrome);
    view->setMaximumWidth(chars * char_width(view->font()) + chrome);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A line below the accented field: in its face, so that U+0301 sits above its letter, at
// the small size. Hidden while empty, but its place is kept, so that showing it moves
// nothing; never wider than the window lets it be. Selectable, so that a form can be
// copied. `height`: the line's height when another such line has found it already.
QLabel* make_line_below_accented(const QFont& accented_font, const QString& name, int height = 0) {
    auto* label = new QLabel;
    QFont font = accented_font;
    font.setPointSize(SMALL_FONT.points);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 4, 0, 4);
    label->setMinimumWidth(1);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (height <= 0) {
        // One line as a selectable label draws it, with Japanese from its taller face.
        // The Cyrillic and its accent mark come from the Latin letters' face, so they add
        // nothing to the height; laying them out here would also set up a fallback chain
        // of faces for the Cyrillic script at this size before the window shows.
        label->setText(QStringLiteral("辞g"));
        height = label->sizeHint().height();
        label->setText(QString());
    }
    label->setFixedHeight(height);
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setAccessibleName(name);
    label->setVisible(false);
    return label;
}

template <typename Op>
void on_click(QPushButton* button, LirvantoApp* app, const char* name, Op op) {
    QObject::connect(button, &QPushButton::clicked, app, [app, button, name, op] {
        // A button that has the focus got it from Tab, and keeps it; after a click the
        // next key typed goes to the word field.
        if (!button->hasFocus()) app->entry->setFocus(Qt::OtherFocusReason);
        run_handler(name, [app, &op] { op(app); });
    });
}

}  // namespace

LirvantoApp::LirvantoApp(QWidget* root_window) : QObject(root_window), root(root_window) {
    root->setWindowTitle(texts::window_title());
    // Every message box, whichever code opens it, in the window's face.
    QApplication::setFont(make_font(MAIN_FONT), "QMessageBox");
    root->resize(880, 580);

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Row 1: the word and the fetch button, from the left.
    QHBoxLayout* row = add_row(column, 10, 10, true);
    QLabel* word_label = make_label(texts::word_label(), MAIN_FONT);
    add_padded(row, word_label, 8);
    entry = new QLineEdit;
    entry->setFont(make_font(MAIN_FONT));
    set_width_in_chars(entry, 28);
    add_padded(row, entry, 6);
    QPushButton* btn_fetch = make_button(texts::fetch_button(), BUTTON_FONT);
    add_padded(row, btn_fetch, 6);
    row->addStretch(1);
    size_button_row({{btn_fetch, {texts::fetch_button()}}});

    // Row 2: the clipboard buttons.
    row = add_row(column, 4, 4);
    btn_clip_toggle = make_button(texts::clipboard_off(), SMALL_FONT);
    const ButtonColours clip_colours = record_button_colours(btn_clip_toggle);
    clip_btn_default_bg = clip_colours.background;
    clip_btn_default_active_bg = clip_colours.active_background;
    add_padded(row, btn_clip_toggle, 6);
    QPushButton* btn_paste = make_button(texts::paste_button(), SMALL_FONT);
    add_padded(row, btn_paste, 6);
    QPushButton* btn_copy = make_button(texts::copy_button(), SMALL_FONT);
    add_padded(row, btn_copy, 6);
    size_button_row({{btn_clip_toggle,
                      {texts::clipboard_off(), texts::clipboard_on()},
                      width_in_chars(btn_clip_toggle, 16)},
                     {btn_paste, {texts::paste_button()}},
                     {btn_copy, {texts::copy_button()}}});

    // Row 3: pronunciation, disabled until a lookup finds a recording.
    row = add_row(column, 2, 8);
    btn_audio = make_button(texts::audio_button(), SMALL_FONT);
    const ButtonColours audio_colours = record_button_colours(btn_audio);
    audio_btn_default_bg = audio_colours.background;
    audio_btn_default_active_bg = audio_colours.active_background;
    btn_audio->setEnabled(false);
    add_padded(row, btn_audio, 6);
    size_button_row({{btn_audio, {texts::audio_button(), texts::audio_available()}}});

    // Rows 4 and 5: the stressed-word view.
    row = add_row(column, 12, 4);
    QLabel* colour_label = make_label(texts::colour_label(), MAIN_FONT);
    add_padded(row, colour_label);
    row = add_row(column, 4, 4, true);
    txt = new QTextEdit;
    txt->setFont(make_font(DISPLAY_FONT));
    txt->setAcceptRichText(false);
    txt->setLineWrapMode(QTextEdit::WidgetWidth);
    // Breaking at any character fills the one visible line with as much of the beginning
    // as fits; breaking at spaces would move a whole word below it.
    txt->setWordWrapMode(QTextOption::WrapAnywhere);
    txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    set_one_line_size(txt, 44);
    txt->setReadOnly(true);
    add_padded(row, txt);

    // Rows 6 and 7: the accented form, editable so that it can be corrected and copied.
    row = add_row(column, 12, 4);
    QLabel* accented_label = make_label(texts::accented_label(), MAIN_FONT);
    add_padded(row, accented_label);
    row = add_row(column, 4, 4);
    entry_accented = new QLineEdit;
    entry_accented->setFont(make_font(ACCENT_FONT));
    set_width_in_chars(entry_accented, 40);
    add_padded(row, entry_accented);
    dictionary_form_label =
        make_line_below_accented(entry_accented->font(), texts::dictionary_form_name());
    column->addWidget(dictionary_form_label, 0, Qt::AlignHCenter);
    other_accented_label =
        make_line_below_accented(entry_accented->font(), texts::other_accented_name(),
                                 dictionary_form_label->minimumHeight());
    column->addWidget(other_accented_label, 0, Qt::AlignHCenter);

    // The rest of the column, down to the window's foot.
    _build_history(column);
    status_line = make_status_line();
    column->addWidget(status_line);
    lookup_runner_ = std::make_unique<LookupRunner>(this);

    word_var.bind(entry);
    // A long accented form is read from its start, like the stressed-word view above it.
    accented_var.bind(entry_accented, TextVar::Shows::beginning);
    clipboard_poll_timer_ = new QTimer(this);

    // Assistive technology reads a field by the label in front of it; labels and buttons
    // are read by their own text, which keeps the changing buttons' names current.
    word_label->setBuddy(entry);
    entry->setAccessibleName(texts::word_label());
    colour_label->setBuddy(txt);
    txt->setAccessibleName(texts::colour_label());
    accented_label->setBuddy(entry_accented);
    entry_accented->setAccessibleName(texts::accented_label());
    QWidget* tab_chain[] = {entry,     btn_fetch, btn_clip_toggle, btn_paste,           btn_copy,
                            btn_audio, txt,       entry_accented,  other_accented_label};
    for (std::size_t i = 1; i < std::size(tab_chain); ++i)
        QWidget::setTabOrder(tab_chain[i - 1], tab_chain[i]);

    on_click(btn_fetch, this, "fetch_word", [](LirvantoApp* app) { app->fetch_word(); });
    on_click(btn_clip_toggle, this, "toggle_clipboard_monitor",
             [](LirvantoApp* app) { app->toggle_clipboard_monitor(); });
    on_click(btn_paste, this, "paste_from_clipboard",
             [](LirvantoApp* app) { app->paste_from_clipboard(); });
    on_click(btn_copy, this, "copy_accented_to_clipboard",
             [](LirvantoApp* app) { app->copy_accented_to_clipboard(); });
    on_click(btn_audio, this, "play_audio", [](LirvantoApp* app) { app->play_audio(); });

    // Return and keypad Enter belong to the lookup whichever widget has the focus; see
    // eventFilter().
    qApp->installEventFilter(this);

    entry->setFocus();

#ifdef Q_OS_MACOS
    // Come to the front at launch without staying above other windows afterwards.
    root->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    root->show();
    root->raise();
    root->activateWindow();
    QTimer::singleShot(0, root, [window = root] {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        window->show();
    });
#endif
}

LirvantoApp::~LirvantoApp() {
    if (history_reader_.joinable()) history_reader_.join();
    if (audio_errors_) audio_errors_->close();
}
