#pragma once

// Stepping over markup the way libxml2's releases all read it (once browser_markup.h has
// rewritten the page), without building anything: where a start tag ends (quoted values
// may hold ">"), which runs in it are attribute names, and where a comment or the text of
// an element whose content is text ends. Where releases could differ, each end is the
// earliest any of them reads, so that no markup the parser reads is stepped over. The
// parse's budget reads the page with these. Used by the html room only.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace lirvanto::html::detail {

// Where `found`, a pointer into `base`, stands.
inline std::size_t offset_of(const void* found, const char* base) {
    return static_cast<std::size_t>(static_cast<const char*>(found) - base);
}

// One start tag, read from just after its "<" a piece at a time.
class StartTagScan {
  public:
    // Reads page[at, limit): calls `on_name()` for each attribute name that starts there
    // and stops early when it returns false. Returns where it stopped: after the tag's
    // ">", at `limit`, or after the name that stopped it.
    template <typename OnName>
    std::size_t read(std::string_view page, std::size_t at, std::size_t limit, OnName&& on_name);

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

    void end_tag_name();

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

template <typename OnName>
std::size_t StartTagScan::read(std::string_view page, std::size_t at, std::size_t limit,
                               OnName&& on_name) {
    using namespace markup_bytes;
    const auto space = [](char c) { return kind(c) == SPACE; };
    while (at < limit && state_ != State::ended) {
        // Inside a name or an unquoted value most bytes change nothing: passed over in a
        // tight loop, as a page's tags are most of its bytes.
        if (state_ == State::name || state_ == State::unquoted) {
            const unsigned char stop =
                state_ == State::name ? SPACE | SLASH | EQUALS | CLOSE : SPACE | CLOSE;
            while (at < limit && !(kind(page[at]) & stop)) ++at;
            if (at == limit) break;
        } else if (state_ != State::tag_name) {
            // Between attributes, where pages indent long tags.
            while (at < limit && kind(page[at]) == SPACE) ++at;
            if (at == limit) break;
        }
        const char c = page[at];
        if (state_ == State::quoted) {
            const std::size_t close = page.substr(0, limit).find(quote_, at);
            if (close == std::string_view::npos) return limit;
            state_ = State::before_name;
            at = close + 1;
            continue;
        }
        ++at;
        if (c == '>') {
            if (state_ == State::tag_name) end_tag_name();
            state_ = State::ended;
            break;
        }
        switch (state_) {
            case State::tag_name:
                if (space(c) || c == '/') {
                    end_tag_name();
                    state_ = State::before_name;
                } else if (tag_name_length_ < sizeof tag_name_) {
                    tag_name_[tag_name_length_++] =
                        c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                } else {
                    tag_name_length_ = sizeof tag_name_ + 1;  // too long to matter
                }
                break;
            case State::before_name:
            case State::after_name:
                if (space(c) || c == '/') {
                    if (c == '/') state_ = State::before_name;
                } else if (c == '=' && state_ == State::after_name) {
                    state_ = State::before_value;
                } else {
                    state_ = State::name;
                    if (!on_name()) return at;
                }
                break;
            case State::name:
                if (space(c)) state_ = State::after_name;
                if (c == '/') state_ = State::before_name;
                if (c == '=') state_ = State::before_value;
                break;
            case State::before_value:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::quoted;
                } else if (!space(c)) {
                    state_ = State::unquoted;
                }
                break;
            case State::unquoted:
                if (space(c)) state_ = State::before_name;
                break;
            case State::quoted:
            case State::ended:
                break;
        }
    }
    return at;
}

}  // namespace lirvanto::html::detail
