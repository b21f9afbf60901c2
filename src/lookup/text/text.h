#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvanto {

inline constexpr char32_t COMBINING_ACUTE = U'\u0301';
inline constexpr char32_t COMBINING_GRAVE = U'\u0300';
inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// UTF-8 at the edges, code points inside. Decoding never fails: each maximal ill-formed
// subsequence becomes one U+FFFD, as browsers do. Encoding replaces surrogates and
// out-of-range values with U+FFFD.

// One character of UTF-8: its code point (U+FFFD when ill-formed) and how many bytes it
// takes (the maximal ill-formed subsequence when ill-formed).
struct Utf8Char {
    char32_t code_point;
    std::size_t length;
    bool well_formed;
};
namespace detail {
// decode_utf8_at past its fast paths.
Utf8Char decode_multibyte_at(std::string_view bytes, std::size_t at);
}  // namespace detail

// The character that starts at `at` (< bytes.size()). Every UTF-8 reading of the program
// goes through this one decoder. Its fast paths, for what pages are made of (ASCII and
// two-byte sequences, Cyrillic among them), are inline: the readers of a page's texts
// call it for every character.
inline Utf8Char decode_utf8_at(std::string_view bytes, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(bytes[at]);
    if (b0 < 0x80) return {b0, 1, true};
    if (b0 >= 0xC2 && b0 <= 0xDF && at + 1 < bytes.size() &&
        (static_cast<unsigned char>(bytes[at + 1]) & 0xC0) == 0x80) {
        return {(static_cast<char32_t>(b0 & 0x1F) << 6) |
                    (static_cast<unsigned char>(bytes[at + 1]) & 0x3F),
                2, true};
    }
    return detail::decode_multibyte_at(bytes, at);
}

// Where the character that ends just before `at` (> 0) starts, for well-formed UTF-8.
inline std::size_t utf8_char_start_before(std::string_view bytes, std::size_t at) {
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

// Where the first U+0301 (CC 81) at or after `from` stands in UTF-8, or npos. Its lead
// byte is rare in page texts, so the search runs at memchr's pace.
inline std::size_t find_combining_acute(std::string_view utf8, std::size_t from = 0) {
    while (from + 1 < utf8.size()) {
        const void* lead = std::memchr(utf8.data() + from, 0xCC, utf8.size() - 1 - from);
        if (!lead) break;
        from = static_cast<std::size_t>(static_cast<const char*>(lead) - utf8.data());
        if (utf8[from + 1] == '\x81') return from;
        ++from;
    }
    return std::string_view::npos;
}

std::u32string utf8_to_u32(std::string_view bytes);
// Appends the code points of `bytes` to `out`, decoded as utf8_to_u32 does.
void append_utf8_as_u32(std::u32string& out, std::string_view bytes);
std::string u32_to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);
// True when `bytes` is well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);
// `bytes` with every ill-formed subsequence replaced by U+FFFD.
std::string repair_utf8(std::string_view bytes);

namespace detail {
bool is_unicode_white_space(char32_t c);
}  // namespace detail

// Unicode White_Space (U+00A0 included). Inline for what pages are made of: ASCII, and
// the letters between U+0100 and U+167F (Cyrillic among them), none of which is white.
inline bool is_white_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    if (c >= 0x100 && c < 0x1680) return false;
    return detail::is_unicode_white_space(c);
}
// A letter, digit or other numeric character of any script, or "_"; combining marks are not.
bool is_word_char(char32_t c);
// Unicode general category Mn: the combining accents and other marks drawn on a letter.
bool is_nonspacing_mark(char32_t c);
// U+0301 and U+0300, the marks textbooks and dictionaries print to show the stress.
bool is_stress_mark(char32_t c);
// А–Я, Є, І, Ї, Ґ.
bool is_capital(char32_t c);
// The fallback page's token characters: А–я, Є є, І і, Ї ї, Ґ ґ, ʼ, ', - and U+0301.
// Inline: the fallback tests every character around each mark of its page.
inline bool is_token_char(char32_t c) {
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0404 || c == 0x0454 || c == 0x0406 ||
           c == 0x0456 || c == 0x0407 || c == 0x0457 || c == 0x0490 || c == 0x0491 || c == 0x02BC ||
           c == U'\'' || c == U'-' || c == COMBINING_ACUTE;
}

std::u32string_view trim(std::u32string_view text);
// `text` without its stress marks: сло́во and сло̀во become слово.
std::u32string remove_stress_marks(std::u32string_view text);
// `text` without its stress marks and with ’ and ʼ written as U+0027, the apostrophe
// both dictionary sites use: the word as the sites know it.
std::u32string plain_word_form(std::u32string_view text);

// Inserts U+0301 after s[idx]; s is returned unchanged when idx is absent or out of range.
std::u32string _insert_combining_acute(std::u32string_view s, std::optional<int> idx);
// White space, ",", ".", ";", ":", "·" and ASCII digits: what the headword clean-up
// removes at the end.
bool is_trailing_junk(char32_t c);
// Removes the trailing run of white space, ",", ".", ";", ":", "·" and ASCII digits.
std::u32string _clean_headword_text(std::u32string_view s);
// Unicode simple lower-case mapping, one code point to one, so indices are preserved.
std::u32string _to_lower_keep_uk(std::u32string_view s);
// The same for one code point.
char32_t to_lower_keep_uk(char32_t c);

// Removes each white-space run that stands between a capital not preceded by a word
// character (or at the start) and a following capital: "С Л О В О" becomes "СЛОВО".
// Decided on the text before the pass. When `removed_before` is given, it receives the
// number of characters removed in front of position `position`.
std::u32string collapse_spaced_capitals(std::u32string_view s, std::size_t position = 0,
                                        std::size_t* removed_before = nullptr);
// The same pass; `removed_runs` receives every removed run as [begin, end) of `s`, in
// order, so that any number of positions can be followed through it.
std::u32string collapse_spaced_capitals(
    std::u32string_view s, std::vector<std::pair<std::size_t, std::size_t>>& removed_runs);

}  // namespace lirvanto
