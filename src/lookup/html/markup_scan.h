#pragma once

// Stepping over markup the way libxml2's releases all read it (once browser_markup.h has
// rewritten the page), without building anything: where a start tag ends (quoted values
// may hold ">"), which runs in it are attribute names, and where a comment or the text of
// an element whose content is text ends. Where releases could differ, each end is the
// earliest any of them reads, so that no markup the parser reads is stepped over. The
// parse's budget reads the page with these. Used by the html room only.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lirvanto::html::detail {

// Where `found`, a pointer into `base`, stands.
inline std::size_t offset_of(const void* found, const char* base) {
    return static_cast<std::size_t>(static_cast<const char*>(found) - base);
}

// The first `c` in page[from, limit), or `limit`. Most are a few bytes away: looked for
// here rather than through a call, 16 bytes at a time where SSE2 is there, and through
// memchr past the first 64.
inline std::size_t find_byte(std::string_view page, std::size_t from, std::size_t limit, char c) {
    const char* const base = page.data();
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    const auto hits_at = [&](std::size_t at) -> std::uint64_t {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    };
    if (from < limit && page.size() >= 64 && from <= page.size() - 64) {
        // The 64 bytes at once, with a single branch on what they hold.
        const std::uint64_t hits = hits_at(from) | hits_at(from + 16) << 16 |
                                   hits_at(from + 32) << 32 | hits_at(from + 48) << 48;
        if (hits != 0)
            return std::min(limit, from + static_cast<std::size_t>(std::countr_zero(hits)));
        from += 64;
    } else {
        for (; from < limit && from + 16 <= page.size(); from += 16) {
            const std::uint64_t hits = hits_at(from);
            if (hits != 0)
                return std::min(limit, from + static_cast<std::size_t>(std::countr_zero(hits)));
        }
    }
#endif
    if (from >= limit) return limit;
    const void* found = std::memchr(base + from, c, limit - from);
    return found ? offset_of(found, base) : limit;
}

// One start tag, read from just after its "<" a piece at a time.
class StartTagScan {
  public:
    // Reads page[at, limit): calls `on_name()` for each attribute name that starts there
    // and stops early when it returns false. Returns where it stopped: after the tag's
    // ">", at `limit`, or after the name that stopped it.
    template <typename OnName>
    std::size_t read(std::string_view page, std::size_t at, std::size_t limit, OnName&& on_name);

    // Starts over, at the next tag's name.
    void restart() {
        state_ = State::tag_name;
        tag_name_length_ = 0;
        text_element_ = {};
    }

    // Whether the last read reached the tag's ">".
    bool ended() const { return state_ == State::ended; }
    // The name of the element the tag opens when its content is text (script, style,
    // textarea, title, xmp, iframe, noembed, noframes, plaintext), else "".
    std::string_view text_element() const { return text_element_; }
    // The tag's name in lower case, once read; only its first bytes when it is long.
    std::string_view tag_name() const {
        return {tag_name_, std::min(tag_name_length_, sizeof tag_name_)};
    }

  private:
    enum class State {
        tag_name,
        before_name,
        name,
        after_name,
        before_value,
        unquoted,
        quoted,
        ended
    };

    // Once the tag's name is read: whether its content is text. Only names of three and of
    // five to nine letters can say so.
    void end_tag_name() {
        if (tag_name_length_ >= 3 && tag_name_length_ <= 9 && tag_name_length_ != 4)
            find_text_element();
    }
    void find_text_element();
    // Adds `n` bytes of the tag's name, from `from`; the page goes on to `page_end`.
    void add_to_tag_name(const char* from, std::size_t n, const char* page_end) {
        if (n == 0 || tag_name_length_ > sizeof tag_name_) return;
        if (tag_name_length_ == 0 && n <= 8 && page_end - from >= 8) {
            // Most names whole, eight bytes at once (what follows the name is never read).
            std::uint64_t word;
            std::memcpy(&word, from, sizeof word);
            word = ascii_lower_word(word);
            std::memcpy(tag_name_, &word, sizeof word);
            tag_name_length_ = n;
            return;
        }
        const std::size_t room = sizeof tag_name_ - tag_name_length_;
        const std::size_t taken = std::min(n, room);
        for (std::size_t i = 0; i < taken; ++i) {
            const char c = from[i];
            tag_name_[tag_name_length_ + i] =
                c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        // Past what is kept, the name is too long to matter.
        tag_name_length_ = n > room ? sizeof tag_name_ + 1 : tag_name_length_ + taken;
    }
    // The eight bytes of `word` with A-Z in lower case, and all others as they are.
    static std::uint64_t ascii_lower_word(std::uint64_t word) {
        constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
        const std::uint64_t seven_bits = word & ~HIGHS;
        // The high bit of each byte: from 'A' up, and past 'Z' (no carry leaves a byte).
        const std::uint64_t from_a = seven_bits + ONES * (0x80 - 'A');
        const std::uint64_t past_z = seven_bits + ONES * (0x80 - 'Z' - 1);
        const std::uint64_t upper = from_a & ~past_z & ~word & HIGHS;
        return word | (upper >> 2);
    }

    State state_ = State::tag_name;
    char quote_ = 0;
    // The tag's name, lower case, as far as it is needed.
    char tag_name_[10] = {};
    std::size_t tag_name_length_ = 0;
    std::string_view text_element_;
};

// The "<" of the first "</" + `name` (any case) at or after `from` and before `limit`;
// npos when there is none.
std::size_t raw_text_end(std::string_view page, std::size_t from, std::size_t limit,
                         std::string_view name);

// Where the text of the element `text_element` (see StartTagScan), starting at `from`,
// ends: at the "<" of its end tag, or at the page's end.
std::size_t text_element_end(std::string_view page, std::size_t from,
                             std::string_view text_element);

// Where the comment whose "<!--" stands at `at` ends: just past the first "-->" or "--!>"
// (the dashes of "<!--" may close it too), or at the page's end.
std::size_t comment_end(std::string_view page, std::size_t at);

namespace markup_bytes {

// What a byte can mean inside a tag.
inline constexpr unsigned char SPACE = 1, SLASH = 2, EQUALS = 4, CLOSE = 8;

struct Table {
    unsigned char of[256] = {};
    constexpr Table() {
        for (const char c : {' ', '\t', '\n', '\f', '\r'})
            of[static_cast<unsigned char>(c)] = SPACE;
        of[static_cast<unsigned char>('/')] = SLASH;
        of[static_cast<unsigned char>('=')] = EQUALS;
        of[static_cast<unsigned char>('>')] = CLOSE;
    }
};
inline constexpr Table TABLE;

inline unsigned char kind(char c) { return TABLE.of[static_cast<unsigned char>(c)]; }

}  // namespace markup_bytes

// Past the white space at page[at, limit): pages indent their tags' attributes, so runs
// of it are taken 32 and then 16 bytes at a time where SSE2 is there.
inline std::size_t pass_white_space(const char* p, std::size_t at, std::size_t limit) {
    using namespace markup_bytes;
#if defined(__SSE2__)
    // A bit for each of the 16 bytes at `from` that is no white space.
    const auto others_at = [&](std::size_t from) -> std::uint64_t {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const __m128i space = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(is(' '), is('\n')), _mm_or_si128(is('\t'), is('\r'))),
            is('\f'));
        return ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu;
    };
#endif
    while (at < limit && kind(p[at]) == SPACE) {
        ++at;
#if defined(__SSE2__)
        // A run, as most indents are, 32 bytes at once with one branch.
        while (at + 32 <= limit && kind(p[at]) == SPACE) {
            const std::uint64_t others = others_at(at) | others_at(at + 16) << 16;
            if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
            at += 32;
        }
        while (at + 16 <= limit && kind(p[at]) == SPACE) {
            const std::uint64_t others = others_at(at);
            if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
            at += 16;
        }
#endif
    }
    return at;
}

template <typename OnName>
std::size_t StartTagScan::read(std::string_view page, std::size_t at, std::size_t limit,
                               OnName&& on_name) {
    using namespace markup_bytes;
    const char* const p = page.data();
    // Each state passes over the bytes that change nothing in it in one tight loop: names,
    // values and the space between them are most of a page's tags.
    const auto pass = [&](unsigned char stop) {
        while (at < limit && !(kind(p[at]) & stop)) ++at;
        return at < limit;
    };
    const auto pass_space = [&] {
        at = pass_white_space(p, at, limit);
        return at < limit;
    };
    while (at < limit) {
        switch (state_) {
            case State::tag_name: {
                const std::size_t from = at;
                if (!pass(SPACE | SLASH | CLOSE)) {
                    add_to_tag_name(p + from, at - from, p + page.size());
                    return at;
                }
                add_to_tag_name(p + from, at - from, p + page.size());
                end_tag_name();
                state_ = p[at++] == '>' ? State::ended : State::before_name;
                break;
            }
            case State::before_name:
            case State::after_name: {
                if (!pass_space()) return at;
                const char c = p[at++];
                if (c == '>') {
                    state_ = State::ended;
                } else if (c == '/') {
                    state_ = State::before_name;
                } else if (c == '=' && state_ == State::after_name) {
                    state_ = State::before_value;
                } else {
                    state_ = State::name;
                    if (!on_name()) return at;
                }
                break;
            }
            case State::name: {
                if (!pass(SPACE | SLASH | EQUALS | CLOSE)) return at;
                const unsigned char k = kind(p[at++]);
                state_ = k == CLOSE   ? State::ended
                         : k == SPACE ? State::after_name
                         : k == SLASH ? State::before_name
                                      : State::before_value;
                break;
            }
            case State::before_value: {
                if (!pass_space()) return at;
                const char c = p[at++];
                if (c == '>') {
                    state_ = State::ended;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::quoted;
                } else {
                    state_ = State::unquoted;
                }
                break;
            }
            case State::unquoted:
                if (!pass(SPACE | CLOSE)) return at;
                state_ = p[at++] == '>' ? State::ended : State::before_name;
                break;
            case State::quoted: {
                const std::size_t close = find_byte(page, at, limit, quote_);
                if (close == limit) return limit;
                state_ = State::before_name;
                at = close + 1;
                break;
            }
            case State::ended:
                return at;
        }
        if (state_ == State::ended) break;
    }
    return at;
}

}  // namespace lirvanto::html::detail
