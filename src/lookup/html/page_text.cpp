#include "lookup/html/page_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace lirvanto {

bool needs_line_and_nul_cleanup(std::string_view html) {
    return std::memchr(html.data(), '\0', html.size()) != nullptr ||
           std::memchr(html.data(), '\r', html.size()) != nullptr;
}

std::string without_nul_and_cr(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '\0') continue;
        if (c == '\r') {
            // A CR whose LF follows (NUL bytes between them aside) goes with it.
            std::size_t next = i + 1;
            while (next < html.size() && html[next] == '\0') ++next;
            if (next < html.size() && html[next] == '\n') i = next;
            out.push_back('\n');
            continue;
        }
        out.push_back(c);
    }
    return out;
}

namespace {

// Whether a byte can start a character that texts lose: a C0 control other than tab, LF,
// FF and CR, or the lead byte of an invisible character or a noncharacter.
struct DroppedLeads {
    bool may_start[256] = {};
    constexpr DroppedLeads() {
        for (int b = 0; b < 0x20; ++b)
            may_start[b] = b != '\t' && b != '\n' && b != '\f' && b != '\r';
        may_start[0xC2] = may_start[0xE2] = may_start[0xEF] = true;
        for (int b = 0xF0; b < 0x100; ++b) may_start[b] = true;
    }
};
constexpr DroppedLeads DROPPED_LEADS;

bool may_start_dropped(unsigned char b) { return DROPPED_LEADS.may_start[b]; }

// The UTF-8 length of the dropped character at the start of `s`, or 0.
std::size_t dropped_at(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (b(0) < 0x20) return 1;
    if (s.size() >= 2 && b(0) == 0xC2 && b(1) == 0xAD) return 2;  // U+00AD
    if (s.size() < 3) return 0;
    if (b(0) == 0xE2 && b(1) == 0x80 && b(2) >= 0x8B && b(2) <= 0x8D) return 3;  // U+200B-D
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0xA0) return 3;                  // U+2060
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;                  // U+FEFF
    if (b(0) == 0xEF && b(1) == 0xB7 && b(2) >= 0x90 && b(2) <= 0xAF) return 3;  // U+FDD0-FDEF
    if (b(0) == 0xEF && b(1) == 0xBF && b(2) >= 0xBE) return 3;                  // U+FFFE, U+FFFF
    // U+1FFFE, U+1FFFF ... U+10FFFF: the last two of every plane.
    if (s.size() >= 4 && b(0) >= 0xF0 && (b(1) & 0x0F) == 0x0F && b(2) == 0xBF && b(3) >= 0xBE)
        return 4;
    return 0;
}

// Whether any of the eight bytes in `w` may start a dropped character: one below 0x20, 0xC2,
// or one from 0xE0 up (a superset of the table's leads, so that most words of text, ASCII
// or Cyrillic, are passed over whole).
bool word_may_start_dropped(std::uint64_t w) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    const std::uint64_t below_space = (w - ONES * 0x20) & ~w & HIGHS;
    const std::uint64_t c2 = w ^ (ONES * 0xC2);
    const std::uint64_t is_c2 = (c2 - ONES) & ~c2 & HIGHS;
    const std::uint64_t from_e0 = w & (w << 1) & (w << 2) & HIGHS;
    return (below_space | is_c2 | from_e0) != 0;
}

#if defined(__SSE2__)
// A bit for each of the 16 bytes at `p` that the table says may start a dropped
// character: a control other than tab, LF, FF and CR, 0xC2, 0xE2, 0xEF, or one from 0xF0;
// in a few instructions, as most blocks of text, ASCII or Cyrillic, have none.
unsigned block_starts_dropped(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto is = [&](int c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); };
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    const __m128i kept =
        _mm_or_si128(_mm_or_si128(is('\t'), is('\n')), _mm_or_si128(is('\f'), is('\r')));
    const __m128i from_f0 =
        _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xF0))), v);
    const __m128i leads =
        _mm_or_si128(_mm_or_si128(is(0xC2), is(0xE2)), _mm_or_si128(is(0xEF), from_f0));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(kept, control), leads)));
}
#endif

// Whether any byte of `text` may start a dropped character, without a branch a byte: most
// texts hold none, and the white space between tags is most of a page's texts.
bool may_hold_dropped(std::string_view text) {
    const char* const p = text.data();
#if defined(__SSE2__)
    if (text.size() >= 16) {
        unsigned leads = 0;
        for (std::size_t i = 0; i + 16 <= text.size(); i += 16)
            leads |= block_starts_dropped(p + i);
        return (leads | block_starts_dropped(p + text.size() - 16)) != 0;
    }
#endif
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        any |= may_start_dropped(static_cast<unsigned char>(p[i]));
    return any;
}

std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

void append_visible(std::string& out, std::string_view text) {
    if (!may_hold_dropped(text)) {
        out.append(text);
        return;
    }
    std::size_t kept = 0;  // start of the run not yet appended
    std::size_t i = 0;
    // At a byte that may start a dropped character: drops the character, or steps past
    // the byte when it starts none.
    const auto at_candidate = [&] {
        const std::size_t n =
            may_start_dropped(static_cast<unsigned char>(text[i])) ? dropped_at(text.substr(i)) : 0;
        if (n == 0) {
            ++i;
            return;
        }
        out.append(text.substr(kept, i - kept));
        i += n;
        kept = i;
    };
#if defined(__SSE2__)
    // 16 bytes at a time, straight to the next byte that may start a dropped character.
    while (text.size() - i >= 16) {
        const unsigned leads = block_starts_dropped(text.data() + i);
        if (leads == 0) {
            i += 16;
            continue;
        }
        i += static_cast<std::size_t>(std::countr_zero(leads));
        at_candidate();
    }
    // The rest of a text of 16 bytes or more: in the block that ends with it.
    while (text.size() >= 16 && i < text.size()) {
        const std::size_t block = text.size() - 16;
        const unsigned leads = block_starts_dropped(text.data() + block) >> (i - block);
        if (leads == 0) {
            i = text.size();
            break;
        }
        i += static_cast<std::size_t>(std::countr_zero(leads));
        at_candidate();
    }
#endif
    while (i < text.size()) {
        if (text.size() - i >= 8 && !word_may_start_dropped(word_at(text.data() + i))) {
            i += 8;
            continue;
        }
        const std::size_t stop = std::min(text.size(), i + 8);
        while (i < stop) at_candidate();
    }
    out.append(text.substr(kept));
}

}  // namespace lirvanto
