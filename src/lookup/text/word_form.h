#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// The letters of a word as a dictionary compares them: lower case, without stress marks,
// and with every apostrophe (', ’ and ʼ) written as '.
std::u32string comparable_word(std::u32string_view word);

// True when `a` and `b` are the same word by comparable_word(): руки and Руки are, руки
// and рука́ are not.
bool is_same_word(std::u32string_view a, std::u32string_view b);

}  // namespace lirvanto
