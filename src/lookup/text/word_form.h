#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// A word as learners write it, in the form a dictionary knows it:
// - the stress signs textbooks and sites print go: U+0301 and U+0300 anywhere, and U+00B4
//   or a "+" right after a vowel (за´мок, за+мок);
// - in a word whose other letters are Cyrillic, the Latin look-alikes a c e i k o p x y
//   and A B C E H I K M O P T X Y become the Cyrillic letters they look like (cлово with a
//   Latin c);
// - in such a word, one capital vowel after the first letter of an otherwise lower-case
//   word is a stress sign and becomes lower case (зАмок);
// - ’ and ʼ are written as the apostrophe U+0027.
// A word with any other Latin letter keeps its letters and its case: only U+0301, U+0300
// and the apostrophes change.
std::u32string written_word_form(std::u32string_view word);

// The letters of a word as a dictionary compares them: written_word_form(), lower case.
std::u32string comparable_word(std::u32string_view word);

// True when `a` and `b` are the same word by comparable_word(): руки and Руки are, руки
// and рука́ are not.
bool is_same_word(std::u32string_view a, std::u32string_view b);

}  // namespace lirvanto
