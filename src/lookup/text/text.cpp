#include "lookup/text/text.h"

#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace lirvanto {

// The sequences of more than one byte, read as the Unicode Standard's table of well-formed
// UTF-8 says: ill-formed ones end at the first byte that cannot continue them.
Utf8Char detail::decode_multibyte_at(std::string_view s, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    std::size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {REPLACEMENT_CHARACTER, 1, false};
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (at + i >= s.size()) break;
        const auto b = static_cast<unsigned char>(s[at + i]);
        if (b < lo || b > hi) break;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (i <= need) return {REPLACEMENT_CHARACTER, i, false};
    return {cp, need + 1, true};
}

void append_utf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u32string utf8_to_u32(std::string_view bytes) {
    std::u32string out;
    append_utf8_as_u32(out, bytes);
    return out;
}

void append_utf8_as_u32(std::u32string& out, std::string_view bytes) {
    // Sized for the worst case (one code point a byte), then cut back: no reallocation.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char32_t* put = out.data() + start;
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char c = decode_utf8_at(bytes, at);
        *put++ = c.code_point;
        at += c.length;
    }
    out.resize(static_cast<std::size_t>(put - out.data()));
}

std::string u32_to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

namespace {

// Whether eight bytes read little-endian are four well-formed two-byte sequences: each lead
// byte 110xxxxx but not C0 or C1 (overlong), each continuation 10xxxxxx.
bool is_four_two_byte_sequences(std::uint64_t word) {
    if ((word & 0xC0E0C0E0C0E0C0E0ull) != 0x80C080C080C080C0ull) return false;
    // Bits 1-4 of each lead byte, not all zero: adding 0x7E carries into bit 7 of the byte.
    constexpr std::uint64_t LEAD_BITS = 0x001E001E001E001Eull;
    constexpr std::uint64_t CARRY = 0x0080008000800080ull;
    return (((word & LEAD_BITS) + 0x007E007E007E007Eull) & CARRY) == CARRY;
}

#if defined(__SSE2__)
// Steps `p` over the longest run of 16-byte blocks of ASCII and well-formed two-byte
// sequences from it, or over each character of a block that holds anything else; false at
// the first ill-formed sequence. Leaves fewer than 16 bytes before `end`. `p` starts a
// character, and so does each block: one whose last byte leads a sequence ends before it.
bool skip_valid_blocks(const unsigned char*& p, const unsigned char* end) {
    const __m128i continuation_above = _mm_set1_epi8(-64);  // 0x80-0xBF: below 0xC0
    const __m128i lead_above = _mm_set1_epi8(-63);          // 0xC2-0xDF: above 0xC1 ...
    const __m128i lead_below = _mm_set1_epi8(-32);          // ... and below 0xE0
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto beyond_ascii = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (beyond_ascii == 0) {
            p += 16;
            continue;
        }
        const auto continuations =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, continuation_above)));
        const auto leads = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(v, lead_above), _mm_cmplt_epi8(v, lead_below))));
        if ((continuations | leads) == beyond_ascii && continuations == ((leads << 1) & 0xFFFF)) {
            p += (leads & 0x8000) ? 15 : 16;
            continue;
        }
        const unsigned char* const block_end = p + 16;
        while (p < block_end) {
            const Utf8Char c = decode_utf8_at(std::string_view(reinterpret_cast<const char*>(p),
                                                               static_cast<std::size_t>(end - p)),
                                              0);
            if (!c.well_formed) return false;
            p += c.length;
        }
    }
    return true;
}
#endif

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
#if defined(__SSE2__)
    // Pages are mostly ASCII markup and Cyrillic text: taken 16 bytes at a time.
    if (!skip_valid_blocks(p, end)) return false;
#endif
    while (p < end) {
        // Fast paths for what pages are made of: runs of ASCII, taken eight bytes at a
        // time, and two-byte sequences (Cyrillic).
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
            if (std::endian::native == std::endian::little && is_four_two_byte_sequences(word)) {
                p += 8;
                continue;
            }
        }
        const Utf8Char c = decode_utf8_at(
            std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)),
            0);
        if (!c.well_formed) return false;
        p += c.length;
    }
    return true;
}

std::string repair_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char c = decode_utf8_at(bytes, at);
        if (c.well_formed) {
            out.append(bytes.substr(at, c.length));
        } else {
            append_utf8(out, REPLACEMENT_CHARACTER);
        }
        at += c.length;
    }
    return out;
}

bool detail::is_unicode_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool is_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
    }
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool is_nonspacing_mark(char32_t c) {
    if (c < 0x300 || c > 0x10FFFF) return false;
    return u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK;
}

bool is_stress_mark(char32_t c) { return c == COMBINING_ACUTE || c == COMBINING_GRAVE; }

bool is_capital(char32_t c) {
    return (c >= 0x0410 && c <= 0x042F) || c == 0x0404 || c == 0x0406 || c == 0x0407 || c == 0x0490;
}

std::u32string_view trim(std::u32string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_white_space(text[begin])) ++begin;
    while (end > begin && is_white_space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::u32string remove_stress_marks(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        if (!is_stress_mark(c)) out.push_back(c);
    return out;
}

std::u32string plain_word_form(std::u32string_view text) {
    std::u32string out = remove_stress_marks(text);
    for (char32_t& c : out)
        if (c == U'\u2019' || c == U'\u02BC') c = U'\'';
    return out;
}

std::u32string _insert_combining_acute(std::u32string_view s, std::optional<int> idx) {
    if (!idx || *idx < 0 || static_cast<std::size_t>(*idx) >= s.size()) return std::u32string(s);
    const auto at = static_cast<std::size_t>(*idx) + 1;
    std::u32string out;
    out.reserve(s.size() + 1);
    out.append(s.substr(0, at));
    out.push_back(COMBINING_ACUTE);
    out.append(s.substr(at));
    return out;
}

bool is_trailing_junk(char32_t c) {
    return is_white_space(c) || c == U',' || c == U'.' || c == U';' || c == U':' ||
           c == U'\u00B7' || (c >= U'0' && c <= U'9');
}

std::u32string _clean_headword_text(std::u32string_view s) {
    std::size_t end = s.size();
    while (end > 0 && is_trailing_junk(s[end - 1])) --end;
    return std::u32string(s.substr(0, end));
}

char32_t to_lower_keep_uk(char32_t c) {
    if (c > 0x10FFFF) return c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::u32string _to_lower_keep_uk(std::u32string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (char32_t c : s) out.push_back(to_lower_keep_uk(c));
    return out;
}

std::u32string collapse_spaced_capitals(
    std::u32string_view s, std::vector<std::pair<std::size_t, std::size_t>>& removed_runs) {
    removed_runs.clear();
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const char32_t c = s[i];
        if (is_capital(c) && (i == 0 || !is_word_char(s[i - 1]))) {
            std::size_t j = i + 1;
            while (j < n && is_white_space(s[j])) ++j;
            if (j > i + 1 && j < n && is_capital(s[j])) {
                out.push_back(c);
                removed_runs.emplace_back(i + 1, j);
                i = j;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::u32string collapse_spaced_capitals(std::u32string_view s, std::size_t position,
                                        std::size_t* removed_before) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::u32string out = collapse_spaced_capitals(s, runs);
    if (removed_before) {
        // The part of each run in front of `position`.
        *removed_before = 0;
        for (const auto& [begin, end] : runs)
            if (begin < position) *removed_before += std::min(end, position) - begin;
    }
    return out;
}

}  // namespace lirvanto
