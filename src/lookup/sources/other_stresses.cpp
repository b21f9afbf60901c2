#include "lookup/sources/other_stresses.h"

#include <algorithm>
#include <unordered_map>

#include "lookup/sources/marked_token.h"
#include "lookup/text/text.h"

namespace lirvanto {

using html::Node;

namespace {

// Whether the clean-up could leave at most `length` characters of `chars`: it removes only
// the trailing run and white space, so every other character before that run stays. Read
// from the start, this ends as soon as too many stand there: most containers hold far more
// than a headword.
bool could_clean_to(std::u32string_view chars, std::size_t length) {
    std::size_t kept_end = chars.size();
    while (kept_end > 0 && is_trailing_junk(chars[kept_end - 1])) --kept_end;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < kept_end; ++i) {
        if (!is_white_space(chars[i]) && ++kept > length) return false;
    }
    return true;
}

// Whether `c` can stand in a marked token (a token character, U+FFFD, or an apostrophe
// written as ’). A character that cannot ends every token, so tokens read between two such
// characters are the tokens the whole text gives there.
bool may_be_in_token(char32_t c) {
    return is_token_char(c) || c == REPLACEMENT_CHARACTER || c == U'\u2019';
}

// The stretch of a text around a mark: from after the nearest character before it that no
// token holds to the nearest such character after it (or the text's ends). With what
// decides whether it can hold a form of the result, counted as it is found: without a ’
// (U+2019) it is one token, whose letters are its characters less its marks.
struct Stretch {
    std::size_t begin = 0, end = 0;
    std::size_t letters = 0;
    bool joined = false;  // holds a ’

    void count(char32_t c) {
        if (c == COMBINING_ACUTE) return;
        ++letters;
        joined = joined || c == U'\u2019';
    }
    bool could_be_form_of(std::size_t result_letters) const {
        return joined || letters == result_letters;
    }
};

// Whether the letters of `stretch`, a single token (no ’ joins tokens in it), are `plain`
// once lower-cased, as reading the token would make them; read straight from its UTF-8.
// Most marked words of a page of the result's length are other words: this spares
// decoding and reading each of them.
bool spells(std::string_view stretch, std::u32string_view plain) {
    std::size_t k = 0;
    for (std::size_t at = 0; at < stretch.size();) {
        const Utf8Char c = decode_utf8_at(stretch, at);
        at += c.length;
        if (c.code_point == COMBINING_ACUTE) continue;
        if (k == plain.size() || to_lower_keep_uk(c.code_point) != plain[k]) return false;
        ++k;
    }
    return k == plain.size();
}

Stretch stretch_around(std::string_view utf8, std::size_t mark) {
    Stretch s;
    s.begin = mark;
    while (s.begin > 0) {
        const std::size_t start = utf8_char_start_before(utf8, s.begin);
        const char32_t c = decode_utf8_at(utf8, start).code_point;
        if (!may_be_in_token(c)) break;
        s.count(c);
        s.begin = start;
    }
    s.end = mark;
    while (s.end < utf8.size()) {
        const Utf8Char c = decode_utf8_at(utf8, s.end);
        if (!may_be_in_token(c.code_point)) break;
        s.count(c.code_point);
        s.end += c.length;
    }
    return s;
}

}  // namespace

void OtherStresses::offer(std::u32string_view plain, std::optional<int> accent_index) {
    if (full() || !accent_index || plain != result_.plain) return;
    // Compared as written: where plain itself holds a mark, two indices can give one form.
    std::u32string form = _insert_combining_acute(plain, accent_index);
    if (form == result_.accented || std::find(forms_.begin(), forms_.end(), form) != forms_.end())
        return;
    forms_.push_back(std::move(form));
}

std::vector<std::u32string> primary_other_stresses(
    const std::vector<headword::StressElement>& stresses, const headword::Reading& first,
    const LookupResult& result, std::size_t node_budget) {
    OtherStresses kept(result);
    std::unordered_map<Node, std::size_t, html::NodeHash> index_of_stress;
    for (std::size_t i = 0; i < stresses.size(); ++i) index_of_stress.emplace(stresses[i].node, i);

    // Where each stress element's text starts in its own container's reading; absent when
    // the reading did not meet it (it is empty, or inside another stress element).
    std::vector<std::optional<std::size_t>> position(stresses.size());
    // Each container read so far, with its clean-up when its letters are the result's.
    std::unordered_map<Node, std::optional<headword::Cleaned>, html::NodeHash> containers;
    const auto take_reading = [&](Node container, const headword::Reading& reading) {
        for (const auto& [node, at] : reading.stresses) {
            const std::size_t i = index_of_stress.at(node);
            if (stresses[i].container == container) position[i] = at;
        }
        std::optional<headword::Cleaned> cleaned;
        // The clean-up only removes characters.
        if (!reading.cut && reading.chars.size() >= result.plain.size() &&
            could_clean_to(reading.chars, result.plain.size())) {
            cleaned.emplace(reading.chars);
            if (cleaned->plain() != result.plain) cleaned.reset();
        }
        return containers.emplace(container, std::move(cleaned)).first;
    };

    take_reading(stresses.front().container, first);
    std::size_t visited = 0;
    for (std::size_t i = 0; i < stresses.size() && !kept.full(); ++i) {
        const Node container = stresses[i].container;
        auto found = containers.find(container);
        if (found == containers.end()) {
            if (!container || visited >= node_budget) continue;
            const headword::Reading reading = headword::read(container, result.plain.size());
            visited += reading.nodes_visited;
            found = take_reading(container, reading);
        }
        if (position[i] && found->second)
            kept.offer(result.plain, found->second->index_of(*position[i]));
    }
    return kept.take();
}

std::vector<std::u32string> fallback_other_stresses(const html::Document& page,
                                                    const std::vector<MarkedText>& marked_texts,
                                                    const LookupResult& result) {
    OtherStresses kept(result);
    const auto offer = [&](std::u32string_view token) {
        // Most marked words of a page are other words: their letters do not even count
        // the same.
        const auto marks = std::count(token.begin(), token.end(), COMBINING_ACUTE);
        if (token.size() - static_cast<std::size_t>(marks) != result.plain.size()) return;
        const TokenReading reading = read_marked_token(token);
        // The result's own stress is no form of its own; OtherStresses passes it over.
        kept.offer(reading.plain, reading.accent_index);
        for (const int index : reading.further_indices) kept.offer(reading.plain, index);
    };
    const auto offer_all = [&](std::string_view span) {
        const std::u32string decoded = utf8_to_u32(span);
        std::size_t from = 0;
        for (std::u32string_view token = next_marked_token(decoded, from);
             !token.empty() && !kept.full(); token = next_marked_token(decoded, from))
            offer(token);
    };
    for (const MarkedText& marked : marked_texts) {
        if (kept.full()) break;
        // A text the parse was cut in may end in part of a word.
        if (!page.is_whole(marked.parent)) continue;
        const std::string_view text = marked.content;
        // Texts can be long and hold few marks: only the stretch around each mark is
        // decoded, from the character before it that no token holds to the one after it.
        // The tree's texts are well-formed UTF-8, so the stretch decodes as it would within
        // the whole text.
        for (std::size_t mark = find_combining_acute(text);
             mark != std::string_view::npos && !kept.full();) {
            const Stretch stretch = stretch_around(text, mark);
            const std::string_view span = text.substr(stretch.begin, stretch.end - stretch.begin);
            if (stretch.could_be_form_of(result.plain.size()) &&
                (stretch.joined || spells(span, result.plain)))
                offer_all(span);
            mark = find_combining_acute(text, stretch.end);
        }
    }
    return kept.take();
}

}  // namespace lirvanto
