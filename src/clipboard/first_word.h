#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// The first word of a clipboard text (UTF-16, possibly with unpaired surrogates), or "".
// Only the first line is read, so the cost does not grow with the rest of the text.
std::u16string _extract_first_word(std::u16string_view s);

}  // namespace lirvanto
