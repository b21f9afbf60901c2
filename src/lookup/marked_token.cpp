/*
 * Finds stress-marked words in a text and splits such a word into bare lower-case letters and a
 * stress index.
 */
#include "lookup/marked_token.h"

#include "lookup/text.h"

namespace lirvanto {

// Leaves `from` just past the returned run, so repeated calls walk the text; an empty view means
// none is left.
std::u32string_view next_marked_token(std::u32string_view text, std::size_t& from) {
    while (from < text.size()) {
        if (!is_token_char(text[from])) {
            ++from;
            continue;
        }
        const std::size_t begin = from;
        while (from < text.size() && is_token_char(text[from])) ++from;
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
            // The first mark that follows a letter wins: after two letters it gives index 1.
            if (!reading.accent_index && !letters.empty())
                reading.accent_index = static_cast<int>(letters.size()) - 1;
        } else {
            letters.push_back(c);
        }
    }
    // Lowering must keep the letter count, or accent_index would point elsewhere.
    reading.plain = _to_lower_keep_uk(letters);
    return reading;
}

}  // namespace lirvanto
