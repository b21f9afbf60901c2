#include "lookup/text/word_form.h"

#include "lookup/text/text.h"

namespace lirvanto {

std::u32string comparable_word(std::u32string_view word) {
    return _to_lower_keep_uk(plain_word_form(word));
}

bool is_same_word(std::u32string_view a, std::u32string_view b) {
    return comparable_word(a) == comparable_word(b);
}

}  // namespace lirvanto
