// The window's rows, top to bottom: the word, the clipboard buttons, pronunciation, the
// stressed-word view, the accented form with the lines below it, the history and the
// status line.
#include "app/window/window_builder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <iterator>

#include "app/window/button_colours.h"
#include "app/window/display.h"
#include "app/window/fixed_size_button.h"
#include "app/window/fonts.h"
#include "app/window/history_list.h"
#include "app/window/layout.h"
#include "app/window/speak_button.h"
#include "app/window/speech_texts.h"
#include "app/window/status_line.h"
#include "app/window/window_texts.h"

namespace lirvanto {

namespace {

// Vertical padding of each row.
constexpr RowPadding WORD_ROW{10, 10};
constexpr RowPadding CLIPBOARD_ROW{4, 4};
constexpr RowPadding AUDIO_ROW{2, 8};
constexpr RowPadding HEADING_ROW{12, 4};
constexpr RowPadding FIELD_ROW{4, 4};
constexpr RowPadding HISTORY_ROW{4, 10};
constexpr int HISTORY_HEADING_GAP = 2;

// Horizontal padding: the word's label, and every other widget of a row.
constexpr int LABEL_PADDING = 8;
constexpr int WIDGET_PADDING = 6;

// Widths, in characters of the widget's font.
constexpr int WORD_FIELD_CHARS = 28;
constexpr int CLIP_TOGGLE_CHARS = 16;
constexpr int VIEW_CHARS = 44;
constexpr int ACCENTED_FIELD_CHARS = 40;

// The room above the accented field's letters: this fraction of the line's height.
constexpr int ACCENT_ROOM_FRACTION = 5;
// Between the widgets and the window's left and right edges.
constexpr int SIDE_MARGIN = 8;

// Above and below the text of a line under the accented field, and of the band under
// the view.
constexpr int LINE_BELOW_MARGIN = 4;
constexpr int BAND_MARGIN = 4;
constexpr int BAND_SIDE_MARGIN = 10;

void build_word_row(QVBoxLayout* column, WindowWidgets& w, QLabel*& word_label) {
    QHBoxLayout* row = add_row(column, WORD_ROW, true);
    word_label = make_label(texts::word_label(), MAIN_FONT);
    add_padded(row, word_label, LABEL_PADDING);
    w.entry = new QLineEdit;
    w.entry->setFont(make_font(MAIN_FONT));
    set_width_in_chars(w.entry, WORD_FIELD_CHARS);
    add_padded(row, w.entry, WIDGET_PADDING);
    FixedSizeButton* fetch = make_button(texts::fetch_button(), BUTTON_FONT);
    w.btn_fetch = fetch;
    add_padded(row, fetch, WIDGET_PADDING);
    row->addStretch(1);
    size_button_row({{fetch, {texts::fetch_button()}}});
}

void build_clipboard_row(QVBoxLayout* column, WindowWidgets& w) {
    QHBoxLayout* row = add_row(column, CLIPBOARD_ROW);
    FixedSizeButton* toggle = make_button(texts::clipboard_off(), SMALL_FONT);
    w.btn_clip_toggle = toggle;
    const ButtonColours colours = record_button_colours(toggle);
    w.clip_btn_default_bg = colours.background;
    w.clip_btn_default_active_bg = colours.active_background;
    add_padded(row, toggle, WIDGET_PADDING);
    FixedSizeButton* paste = make_button(texts::paste_button(), SMALL_FONT);
    w.btn_paste = paste;
    add_padded(row, paste, WIDGET_PADDING);
    FixedSizeButton* copy = make_button(texts::copy_button(), SMALL_FONT);
    w.btn_copy = copy;
    add_padded(row, copy, WIDGET_PADDING);
    size_button_row({{toggle,
                      {texts::clipboard_off(), texts::clipboard_on()},
                      width_in_chars(toggle, CLIP_TOGGLE_CHARS)},
                     {paste, {texts::paste_button()}},
                     {copy, {texts::copy_button()}}});
}

// Disabled until a lookup finds a recording; the speak button until there is a word to say.
void build_audio_row(QVBoxLayout* column, WindowWidgets& w, const char* site_label) {
    QHBoxLayout* row = add_row(column, AUDIO_ROW);
    FixedSizeButton* audio = make_button(texts::audio_button(site_label), SMALL_FONT);
    w.btn_audio = audio;
    const ButtonColours colours = record_button_colours(audio);
    w.audio_btn_default_bg = colours.background;
    w.audio_btn_default_active_bg = colours.active_background;
    audio->setEnabled(false);
    add_padded(row, audio, WIDGET_PADDING);
    FixedSizeButton* speak = make_speak_button();
    w.btn_speak = speak;
    add_padded(row, speak, WIDGET_PADDING);
    size_button_row({{audio, {texts::audio_button(site_label), texts::audio_available()}},
                     {speak, {texts::speak_button()}}});
}

QLabel* build_heading(QVBoxLayout* column, const QString& text) {
    QHBoxLayout* row = add_row(column, HEADING_ROW);
    QLabel* label = make_label(text, MAIN_FONT);
    add_padded(row, label);
    return label;
}

// The view's row spans the width, to centre a view narrower than its width.
void build_view(QVBoxLayout* column, WindowWidgets& w) {
    QHBoxLayout* row = add_row(column, FIELD_ROW, true);
    w.txt = new StressedWordView;
    w.txt->setFont(make_font(DISPLAY_FONT));
    w.txt->setAcceptRichText(false);
    w.txt->setLineWrapMode(QTextEdit::WidgetWidth);
    // Breaking at any character fills the one visible line with as much of the beginning
    // as fits; breaking at spaces would move a whole word below it.
    w.txt->setWordWrapMode(QTextOption::WrapAnywhere);
    w.txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w.txt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    set_one_line_size(w.txt, VIEW_CHARS);
    w.txt->setReadOnly(true);
    fit_view_palette(w.txt);
    add_padded(row, w.txt);
}

// Editable, so that the form can be corrected and copied.
void build_accented_field(QVBoxLayout* column, WindowWidgets& w) {
    QHBoxLayout* row = add_row(column, FIELD_ROW);
    w.entry_accented = new QLineEdit;
    w.entry_accented->setFont(make_font(ACCENT_FONT));
    set_width_in_chars(w.entry_accented, ACCENTED_FIELD_CHARS);
    // Room above the letters, so that an acute over і or a capital clears the frame.
    w.entry_accented->setTextMargins(
        0, QFontMetrics(w.entry_accented->font()).height() / ACCENT_ROOM_FRACTION, 0, 0);
    add_padded(row, w.entry_accented);
}

// A line below the accented field: in its face, so that U+0301 sits above its letter, at
// the small size. Hidden while empty, but its place is kept, so that showing it moves
// nothing; never wider than the window lets it be. Selectable, so that a form can be
// copied.
QLabel* make_line_below_accented(const QFont& accented_font, const QString& name) {
    auto* label = new QLabel;
    QFont font = accented_font;
    font.setPointSize(SMALL_FONT.points);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, LINE_BELOW_MARGIN, 0, LINE_BELOW_MARGIN);
    label->setMinimumWidth(1);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // One line as a selectable label draws it, with Japanese from its taller face. The
    // Cyrillic and its accent mark come from the Latin letters' face, so they add nothing
    // to the height; laying them out here would also set up a fallback chain of faces for
    // the Cyrillic script at this size before the window shows.
    label->setText(QStringLiteral("辞g"));
    label->setFixedHeight(label->sizeHint().height());
    label->setText(QString());
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setAccessibleName(name);
    label->setVisible(false);
    return label;
}

void build_line_below_accented(QVBoxLayout* column, WindowWidgets& w) {
    w.other_accented_label =
        make_line_below_accented(w.entry_accented->font(), texts::other_accented_name());
    // Each form is a link that says it (see paint_other_accented).
    w.other_accented_label->setTextFormat(Qt::RichText);
    w.other_accented_label->setTextInteractionFlags(w.other_accented_label->textInteractionFlags() |
                                                    Qt::LinksAccessibleByMouse);
    column->addWidget(w.other_accented_label, 0, Qt::AlignHCenter);
}

// Under the view, the band that says the view shows the dictionary form, not the word
// looked up. Hidden while empty, with its height kept, so that showing it moves nothing.
void build_dictionary_form_band(QVBoxLayout* column, WindowWidgets& w) {
    auto* band = new QLabel;
    band->setFont(make_font(MAIN_FONT));
    band->setTextFormat(Qt::PlainText);
    band->setAlignment(Qt::AlignCenter);
    band->setContentsMargins(BAND_SIDE_MARGIN, BAND_MARGIN, BAND_SIDE_MARGIN, BAND_MARGIN);
    band->setMinimumWidth(1);
    band->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    band->setAutoFillBackground(true);
    set_band_colours(band);
    // One line, the Japanese face's height included.
    band->setText(QStringLiteral("辞g"));
    band->setFixedHeight(band->sizeHint().height());
    band->setText(QString());
    QSizePolicy policy = band->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    band->setSizePolicy(policy);
    band->setAccessibleName(texts::dictionary_form_name());
    band->setVisible(false);
    w.dictionary_form_label = band;
    column->addWidget(band, 0, Qt::AlignHCenter);
}

// The rest of the column, down to the status line, as wide as the accented field, under
// a heading that names the key that reaches it.
void build_history(QVBoxLayout* column, WindowWidgets& w) {
    auto* history = new HistoryList;
    history->set_placeholder_text(texts::history_empty());
    w.history_list = history;
    QFont font = w.entry_accented->font();
    font.setPointSize(MAIN_FONT.points);
    w.history_list->setFont(font);
    w.history_list->setAccessibleName(texts::history_name());
    w.history_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Out of the Tab order, which stays the rows above; a click or Ctrl+H reach it.
    w.history_list->setFocusPolicy(Qt::ClickFocus);
    w.history_list->setContextMenuPolicy(Qt::CustomContextMenu);
    w.history_list->setFixedWidth(w.entry_accented->width());

    auto* frame = new QWidget;
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, HISTORY_ROW.above, 0, HISTORY_ROW.below);
    rows->setSpacing(HISTORY_HEADING_GAP);
    QLabel* heading = make_label(texts::history_heading(), SMALL_FONT);
    heading->setBuddy(w.history_list);
    rows->addWidget(heading);
    rows->addWidget(w.history_list, 1);
    column->addWidget(frame, 1, Qt::AlignHCenter);
}

// Assistive technology reads a field by the label in front of it; labels and buttons
// are read by their own text, which keeps the changing buttons' names current.
void name_for_assistive_technology(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

void set_tooltips(const WindowWidgets& w) {
    w.btn_fetch->setToolTip(texts::fetch_tooltip());
    w.btn_clip_toggle->setToolTip(texts::clipboard_tooltip());
    w.btn_paste->setToolTip(texts::paste_tooltip());
    w.btn_copy->setToolTip(texts::copy_tooltip());
    w.btn_audio->setToolTip(texts::audio_tooltip());
}

void set_tab_order(const WindowWidgets& w) {
    QWidget* chain[] = {w.entry,     w.btn_fetch,      w.btn_clip_toggle,
                        w.btn_paste, w.btn_copy,       w.btn_audio,
                        w.txt,       w.entry_accented, w.other_accented_label};
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace

WindowWidgets build_window(QWidget* root, const char* primary_site_label) {
    WindowWidgets w;
    w.root = root;
    auto* column = new QVBoxLayout(root);
    // The status line keeps the bottom edge; nothing touches the sides at any size.
    column->setContentsMargins(SIDE_MARGIN, 0, SIDE_MARGIN, 0);
    column->setSpacing(0);

    QLabel* word_label = nullptr;
    build_word_row(column, w, word_label);
    build_clipboard_row(column, w);
    build_audio_row(column, w, primary_site_label);
    QLabel* colour_label = build_heading(column, texts::colour_label());
    build_view(column, w);
    build_dictionary_form_band(column, w);
    QLabel* accented_label = build_heading(column, texts::accented_label());
    build_accented_field(column, w);
    build_line_below_accented(column, w);
    build_history(column, w);
    w.status_line = make_status_line();
    w.status = new StatusLine(w.status_line);
    column->addWidget(w.status_line);

    w.word_var.bind(w.entry);
    // A long accented form is read from its start, like the stressed-word view above it.
    w.accented_var.bind(w.entry_accented, TextVar::Shows::beginning);

    name_for_assistive_technology(word_label, w.entry);
    name_for_assistive_technology(colour_label, w.txt);
    name_for_assistive_technology(accented_label, w.entry_accented);
    set_tooltips(w);
    set_tab_order(w);
    return w;
}

void set_up_root_window(QWidget* root, const char* primary_site_label) {
    root->setWindowTitle(texts::window_title(primary_site_label));
    QApplication::setFont(make_font(MAIN_FONT), "QMessageBox");
    root->resize(WINDOW_WIDTH, WINDOW_HEIGHT);
}

}  // namespace lirvanto
