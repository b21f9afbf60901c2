#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;

namespace lirvanto {

struct ButtonColours;

// The stressed-word view shows `plain` with the letter at `accent_index` in red (RGB 255,
// 0, 0); an index outside `plain`, or none, colours nothing. An empty `plain` leaves the
// view empty. The view is read-only again afterwards.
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

// The line that names the dictionary form `accented` (of headword `plain`) when it is not
// the word looked up, `word`; hidden when they are the same word.
void paint_dictionary_form(QLabel* line, const QString& word, std::u32string_view plain,
                           std::u32string_view accented);
void clear_dictionary_form(QLabel* line);

}  // namespace lirvanto
