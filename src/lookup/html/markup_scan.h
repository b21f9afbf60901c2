#pragma once

// Stepping over markup the way libxml2's releases all read it, without building anything:
// where a start tag ends (quoted values may hold ">"), which runs in it are attribute
// names, and where the text of a script or style element ends. The parse's budget reads
// the page with these. Used by the html room only.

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
    // Whether the tag opens a script or style element, whose text holds no markup.
    bool opens_raw_text() const { return raw_text_; }
    // "script" or "style" when opens_raw_text().
    std::string_view raw_text_name() const { return raw_text_name_; }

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
    char tag_name_[8] = {};
    std::size_t tag_name_length_ = 0;
    bool raw_text_ = false;
    std::string_view raw_text_name_;
};

// Where the text of a script or style element named `name`, starting at `from`, ends: the
// "<" of the first "</" + name (any case), as the release that ends it earliest reads it;
// npos when none starts before `limit`.
std::size_t raw_text_end(std::string_view page, std::size_t from, std::size_t limit,
                         std::string_view name);

template <typename OnName>
std::size_t StartTagScan::read(std::string_view page, std::size_t at, std::size_t limit,
                               OnName&& on_name) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    };
    while (at < limit && state_ != State::ended) {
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
