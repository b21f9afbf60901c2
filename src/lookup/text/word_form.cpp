/*
 * Brings differently typed spellings of a word to one form for display or comparison.
 * written_word_form strips stress marks first, then repairs words that count as Cyrillic and
 * returns others at that point. comparable_word lower-cases the result, and is_same_word compares
 * two such results.
 */
#include "lookup/text/word_form.h"

#include <algorithm>
#include <cstddef>

#include "lookup/text/text.h"

namespace lirvanto {

namespace {

constexpr char32_t SPACING_ACUTE = U'\u00B4';

bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }

bool is_latin_letter(char32_t c) {
    const bool ascii = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    const bool accented = c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7;
    return ascii || accented;
}

// The Cyrillic letter a Latin one looks like, or 0.
char32_t cyrillic_look_alike(char32_t c) {
    // The two strings pair up by position, so a letter added to one needs its partner at the same
    // index in the other.
    constexpr std::u32string_view LATIN = U"aceikopxyABCEHIKMOPTXY";
    constexpr std::u32string_view CYRILLIC = U"асеікорхуАВСЕНІКМОРТХУ";
    const std::size_t at = LATIN.find(c);
    return at == std::u32string_view::npos ? 0 : CYRILLIC[at];
}

bool is_vowel(char32_t c) {
    constexpr std::u32string_view VOWELS = U"аеєиіїоуюяыэёАЕЄИІЇОУЮЯЫЭЁ";
    return VOWELS.find(c) != std::u32string_view::npos;
}

char32_t to_lower(char32_t c) { return _to_lower_keep_uk(std::u32string(1, c))[0]; }
bool is_upper(char32_t c) { return to_lower(c) != c; }

// Cyrillic apart from Latin look-alikes: a word a Latin keyboard layout got into.
bool is_cyrillic_word(std::u32string_view word) {
    bool cyrillic = false;
    for (const char32_t c : word) {
        if (is_cyrillic(c)) cyrillic = true;
        if (is_latin_letter(c) && !cyrillic_look_alike(c)) return false;
    }
    return cyrillic;
}

void replace_look_alikes(std::u32string& word) {
    for (char32_t& c : word)
        if (const char32_t cyrillic = cyrillic_look_alike(c)) c = cyrillic;
}

// U+00B4 or "+" right after a vowel.
void remove_stress_signs_after_vowels(std::u32string& word) {
    std::u32string kept;
    kept.reserve(word.size());
    for (const char32_t c : word) {
        // Tests the last kept character, so both signs of "а++" go, while a "+" after a consonant
        // or at the start stays.
        const bool sign =
            (c == SPACING_ACUTE || c == U'+') && !kept.empty() && is_vowel(kept.back());
        if (!sign) kept.push_back(c);
    }
    word = std::move(kept);
}

// зАмок: the one capital after the first letter is a vowel, every other letter but the
// first is lower case.
void lower_capital_stress_vowel(std::u32string& word) {
    std::size_t capitals = 0;
    std::size_t capital = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (is_upper(word[i])) {
            ++capitals;
            capital = i;
        }
    }
    // Two or more later capitals, as in "КИЇВ", leave the word as it is.
    if (capitals == 1 && is_vowel(word[capital])) word[capital] = to_lower(word[capital]);
}

}  // namespace

std::u32string written_word_form(std::u32string_view word) {
    std::u32string form = plain_word_form(word);
    if (!is_cyrillic_word(form)) return form;
    // Look-alikes go first because is_vowel knows just Cyrillic letters: a Latin "A" would hide a
    // stress sign or a stress capital from the next two steps.
    replace_look_alikes(form);
    remove_stress_signs_after_vowels(form);
    lower_capital_stress_vowel(form);
    return form;
}

std::u32string comparable_word(std::u32string_view word) {
    return _to_lower_keep_uk(written_word_form(word));
}

// Stress does not count: "за́мок" and "замо́к" both become "замок" and compare equal.
bool is_same_word(std::u32string_view a, std::u32string_view b) {
    return comparable_word(a) == comparable_word(b);
}

}  // namespace lirvanto
