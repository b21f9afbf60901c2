#include "lookup/sources/fallback_source.h"

#include <algorithm>
#include <array>
#include <vector>

#include "lookup/sources/marked_token.h"
#include "lookup/sources/other_stresses.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/text.h"
#include "lookup/text/url.h"

namespace lirvanto {

namespace {

using html::Node;

// In this order: among equally short candidates, the earlier selector wins.
const std::array<html::Selector, 7>& candidate_selectors() {
    static const std::array<html::Selector, 7> selectors = {
        html::Selector::parse("span.hword"), html::Selector::parse("#qtitle"),
        html::Selector::parse("h1"),         html::Selector::parse("h2"),
        html::Selector::parse("b"),          html::Selector::parse("strong"),
        html::Selector::parse("span")};
    return selectors;
}

// What an element's text (trimmed pieces joined by one space) would be, without building
// it: nested elements share their descendants' text, and building each one would cost
// the square of the nesting depth.
struct TextSummary {
    std::size_t letters = 0;  // code points of all non-empty pieces
    std::size_t pieces = 0;
    bool has_acute = false;

    void add(const TextSummary& other) {
        letters += other.letters;
        pieces += other.pieces;
        has_acute = has_acute || other.has_acute;
    }
    std::size_t length() const { return letters + (pieces > 0 ? pieces - 1 : 0); }
};

// The summary of one text node as text_of() would take it (trimmed, dropped when empty),
// read straight from its UTF-8 instead of decoding it into a new string: pages hold tens
// of thousands of text nodes. The tree's texts are well-formed UTF-8.
TextSummary summarize_piece(std::string_view utf8) {
    TextSummary s;
    std::size_t begin = 0, end = utf8.size();
    while (begin < end) {
        const Utf8Char c = decode_utf8_at(utf8, begin);
        if (!is_white_space(c.code_point)) break;
        begin += c.length;
    }
    while (end > begin) {
        const std::size_t start = utf8_char_start_before(utf8, end);
        if (!is_white_space(decode_utf8_at(utf8, start).code_point)) break;
        end = start;
    }
    if (begin == end) return s;
    const std::string_view piece = utf8.substr(begin, end - begin);
    for (const char c : piece) s.letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    s.pieces = 1;
    s.has_acute = piece.find("\xCC\x81") != std::string_view::npos;  // U+0301
    return s;
}

struct Candidate {
    std::size_t selector;
    std::size_t order;  // document order of the element
    Node node;
    std::size_t length;
};

std::optional<Node> shortest_candidate(const html::Document& page) {
    const auto& selectors = candidate_selectors();
    struct Open {
        TextSummary text;
        std::size_t order;
    };
    std::vector<Open> open;
    std::vector<Candidate> candidates;
    std::size_t order = 0;
    html::walk(
        page.root(),
        [&](Node n) {
            if (n.is_element() || n.is_document()) {
                open.push_back({{}, order++});
                return true;
            }
            if (n.is_text() && !open.empty()) open.back().text.add(summarize_piece(n.text()));
            return false;
        },
        [&](Node n) {
            if (!(n.is_element() || n.is_document())) return;
            const Open done = open.back();
            open.pop_back();
            if (!open.empty()) open.back().text.add(done.text);
            // A candidate the parse was cut inside may have lost letters.
            if (done.text.pieces == 0 || !done.text.has_acute || !page.is_whole(n)) return;
            for (std::size_t s = 0; s < selectors.size(); ++s) {
                if (selectors[s].matches(n))
                    candidates.push_back({s, done.order, n, done.text.length()});
            }
        });
    if (candidates.empty()) return std::nullopt;
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.selector != b.selector ? a.selector < b.selector : a.order < b.order;
    });
    const Candidate* best = &candidates.front();
    for (const Candidate& c : candidates) {
        if (c.length < best->length) best = &c;
    }
    return best->node;
}

}  // namespace

std::string fallback_address(std::u32string_view word) {
    return std::string(FALLBACK_SITE_ROOT) + "dict/newsum/" +
           url::encode_path_segment(u32_to_utf8(word));
}

std::optional<LookupResult> extract_fallback(const html::Document& page) {
    const std::optional<Node> candidate = shortest_candidate(page);
    // A cut page's text is not all of it.
    if (!candidate && page.cut()) return std::nullopt;
    const Node chosen_node = candidate ? *candidate : page.root();
    const std::u32string chosen = html::text_of(chosen_node, U" ");
    if (!candidate && chosen.find(COMBINING_ACUTE) == std::u32string::npos) return std::nullopt;

    std::size_t from = 0;
    TokenReading token = read_marked_token(next_marked_token(chosen, from));
    LookupResult result;
    result.plain = std::move(token.plain);
    // A mark with no letter at all is no headword: reporting it as found would log an
    // empty row as a success. Nor is a word with a letter the page's bytes did not give.
    if (result.plain.empty() || result.plain.find(REPLACEMENT_CHARACTER) != std::u32string::npos)
        return std::nullopt;
    std::optional<int> accent_index = token.accent_index;
    if (accent_index &&
        (*accent_index < 0 || static_cast<std::size_t>(*accent_index) >= result.plain.size()))
        accent_index.reset();
    result.accent_index = accent_index;
    result.accented =
        accent_index ? _insert_combining_acute(result.plain, accent_index) : result.plain;
    result.other_accented = fallback_other_stresses(page, result);
    return result;
}

}  // namespace lirvanto
