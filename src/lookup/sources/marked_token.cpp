#include "lookup/sources/marked_token.h"

#include "lookup/text/text.h"

namespace lirvanto {

namespace {

constexpr char32_t RIGHT_QUOTATION_MARK = U'\u2019';

// The token set's letters: what stands on either side of an apostrophe written as ’.
bool is_token_letter(char32_t c) {
    return is_token_char(c) && c != U'\'' && c != U'\u02BC' && c != U'-' && c != COMBINING_ACUTE;
}

// Whether the character at `i` continues the token that runs up to it. U+FFFD does: a
// letter the page's bytes did not give is part of the word it broke.
bool continues_token(std::u32string_view text, std::size_t i, std::size_t begin) {
    if (is_token_char(text[i]) || text[i] == REPLACEMENT_CHARACTER) return true;
    if (text[i] != RIGHT_QUOTATION_MARK || i == begin || i + 1 >= text.size()) return false;
    std::size_t before = i - 1;
    // A stress mark may stand between the letter and the apostrophe.
    if (text[before] == COMBINING_ACUTE && before > begin) --before;
    return is_token_letter(text[before]) && is_token_letter(text[i + 1]);
}

}  // namespace

std::u32string_view next_marked_token(std::u32string_view text, std::size_t& from) {
    while (from < text.size()) {
        if (!is_token_char(text[from]) && text[from] != REPLACEMENT_CHARACTER) {
            ++from;
            continue;
        }
        const std::size_t begin = from;
        while (from < text.size() && continues_token(text, from, begin)) ++from;
        const std::u32string_view run = text.substr(begin, from - begin);
        if (run.find(COMBINING_ACUTE) != std::u32string_view::npos) return run;
    }
    return {};
}

TokenReading read_marked_token(std::u32string_view token) {
    std::u32string letters;
    TokenReading reading;
    for (const char32_t c : token) {
        if (c == COMBINING_ACUTE) {
            if (letters.empty()) continue;
            const int index = static_cast<int>(letters.size()) - 1;
            if (!reading.accent_index) {
                reading.accent_index = index;
            } else if (index != *reading.accent_index &&
                       (reading.further_indices.empty() ||
                        reading.further_indices.back() != index)) {
                reading.further_indices.push_back(index);
            }
        } else {
            letters.push_back(c);
        }
    }
    reading.plain = _to_lower_keep_uk(letters);
    return reading;
}

}  // namespace lirvanto
