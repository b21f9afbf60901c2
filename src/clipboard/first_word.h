#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// The first word of a clipboard text (UTF-16, possibly with unpaired surrogates), or "".
// Combining marks after a Cyrillic word's letters belong to the word, and its stress
// marks (U+0301, U+0300) are dropped: "сло́во, інше" gives слово.
// Only the first line is read, so the cost does not grow with the rest of the text.
std::u16string _extract_first_word(std::u16string_view s);

}  // namespace lirvanto
