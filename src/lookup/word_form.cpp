/*
 * Folds a word to one spelling without stress marks, in lower case and with one apostrophe, so
 * that plain equality compares words.
 */
#include "lookup/word_form.h"

#include "lookup/text.h"

namespace lirvanto {

std::u32string comparable_word(std::u32string_view word) {
    std::u32string letters = _to_lower_keep_uk(remove_stress_marks(word));
    for (char32_t& c : letters)
        if (c == U'\u2019' || c == U'\u02BC') c = U'\'';
    return letters;
}

bool is_same_word(std::u32string_view a, std::u32string_view b) {
    return comparable_word(a) == comparable_word(b);
}

}  // namespace lirvanto
