#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QTextEdit>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;

namespace lirvanto {

struct ButtonColours;

// The stressed-word view: a text area that marks itself with a frame in the palette's
// highlight colour while it has the keyboard focus, which the style draws for no
// read-only text area.
class StressedWordView : public QTextEdit {
  public:
    using QTextEdit::QTextEdit;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The stressed-word view shows `plain` with the letter at `accent_index` in red (RGB 255,
// 0, 0); an index outside `plain`, or none, colours nothing. An empty `plain` leaves the
// view empty. The view is read-only again afterwards. Its accessible description names
// the stressed letter, "アクセント：3 文字目の о", for a screen reader reads no colour.
void paint_stressed_word(QTextEdit* view, std::u32string_view plain,
                         std::optional<int> accent_index);

// The pronunciation button: enabled in light green with "🔊 発音（利用可）" when a recording
// is available, otherwise disabled with `unavailable_text` in the colours it was created
// with (`defaults`).
void paint_audio_button(QPushButton* button, bool available, const QString& unavailable_text,
                        const ButtonColours& defaults);

// The line of the word's other stresses; hidden when there are none. Each form is a link,
// with the pointer cursor over it, whose address other_accented_link() reads back.
void paint_other_accented(QLabel* line, const std::vector<std::u32string>& forms);
// The index into the forms of a link of that line, or nothing for another address.
std::optional<std::size_t> other_accented_link(const QString& href);

// The band under the view that says the view shows the dictionary form `accented`, not
// the word looked up, `word`.
void paint_dictionary_form(QLabel* band, const QString& word, std::u32string_view accented);
void clear_dictionary_form(QLabel* band);
// The band's own colours, dark text on pale amber, whatever the palette.
void set_band_colours(QLabel* band);

// The view's text, but for its red letter, in a muted colour (another form than the word
// looked up, or an old result while a lookup runs), or in the palette's own.
void set_view_muted(QTextEdit* view, bool muted);
bool is_view_muted(const QTextEdit* view);
// The palette's text colour moved towards the view's `base`, still at 3:1 or more on it:
// what the large type of the view needs.
QColor muted_text_colour(const QPalette& palette, const QColor& base);
// Gives the view a background on which its red letter reaches 3:1 in any palette, now
// and whenever the application's palette changes.
void fit_view_palette(QTextEdit* view);

}  // namespace lirvanto
