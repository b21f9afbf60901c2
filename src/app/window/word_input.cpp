/*
 * Turns the word field's raw text into the word to look up, and that word into the form a site is
 * asked for.
 */
#include "app/window/word_input.h"

#include "lookup/text/text.h"
#include "lookup/text/word_form.h"

namespace lirvanto {

namespace {

bool is_removed_control(char32_t c) {
    const bool cc = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return cc || bidi;
}

}  // namespace

std::u32string clean_typed_word(std::u32string_view typed) {
    std::u32string kept;
    kept.reserve(typed.size());
    for (const char32_t c : typed)
        if (!is_removed_control(c)) kept.push_back(c);
    // Trimming comes last because removing a control can expose a space: U+202E, space, "a" ends
    // as "a".
    return std::u32string(trim(kept));
}

std::u32string site_query_form(std::u32string_view word) { return written_word_form(word); }

}  // namespace lirvanto
