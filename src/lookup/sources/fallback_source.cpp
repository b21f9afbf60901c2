#include "lookup/sources/fallback_source.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "lookup/sources/marked_token.h"
#include "lookup/sources/other_stresses.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/text.h"
#include "lookup/text/url.h"

namespace lirvanto {

namespace {

using html::Node;

// The candidates' selectors, in this order: among equally short candidates, the earlier
// selector wins.
enum CandidateSelector : std::size_t { hword_span, qtitle, h1, h2, bold, strong, any_span };

// The selectors an element matches, one bit each.
using SelectorSet = std::uint8_t;

// Tests an element against all the selectors at once, by the names of its page.
class CandidateNames {
  public:
    explicit CandidateNames(const html::Names& names)
        : span_(names.of("span")),
          h1_(names.of("h1")),
          h2_(names.of("h2")),
          b_(names.of("b")),
          strong_(names.of("strong")),
          class_(names.of("class")),
          id_(names.of("id")) {}

    SelectorSet match(Node element) const {
        const html::Name tag = element.tag();
        SelectorSet matched = 0;
        const auto add = [&](CandidateSelector selector) { matched |= SelectorSet{1} << selector; };
        if (tag == span_) {
            const auto classes = element.attribute(class_);
            if (classes && html::class_list_holds(*classes, "hword")) add(hword_span);
            add(any_span);
        }
        const auto id = element.attribute(id_);
        if (id && *id == "qtitle") add(qtitle);
        if (tag == h1_) add(h1);
        if (tag == h2_) add(h2);
        if (tag == b_) add(bold);
        if (tag == strong_) add(strong);
        return matched;
    }

  private:
    html::Name span_, h1_, h2_, b_, strong_, class_, id_;
};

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

// The code points of well-formed UTF-8: its bytes less its continuation bytes (10xxxxxx),
// counted eight at a time, as page texts run to thousands of bytes.
std::size_t code_points_in(std::string_view utf8) {
    constexpr std::uint64_t LOW_BITS = 0x0101010101010101ull;
    std::size_t continuation = 0, at = 0;
    for (; at + 8 <= utf8.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + at, 8);
        // One per continuation byte, then summed into the top byte.
        const std::uint64_t ones = ((word & ~(word << 1)) >> 7) & LOW_BITS;
        continuation += static_cast<std::size_t>((ones * LOW_BITS) >> 56);
    }
    for (; at < utf8.size(); ++at)
        continuation += (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;
    return utf8.size() - continuation;
}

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
    s.letters = code_points_in(piece);
    s.pieces = 1;
    s.has_acute = find_combining_acute(piece) != std::string_view::npos;
    return s;
}

// An element whose text holds U+0301 and that matches a candidate's selector.
struct MarkedElement {
    Node node;
    std::size_t order;  // document order of the element
    std::size_t length;
    SelectorSet selectors;
};

// The one reading of the page the fallback needs (PageReader): the texts that hold U+0301
// and the candidates whose text does, with that text's length. Each node is read as it is
// told of: on a large page, visiting the tree again afterwards would take it from memory
// once more.
class PageReading final : public PageReader {
  public:
    PageReading() { open_.push_back({{}, Node()}); }  // the document

    void began(const html::Names& names) override { names_.emplace(names); }
    void comment_added(Node) override {}
    void opened(Node element) override {
        if (usable()) open_.push_back({{}, element, order_++, names_->match(element)});
    }
    void text_added(Node text, std::string_view content) override {
        if (!usable()) return;
        // Each text belongs to the element innermost open, or to the document.
        const Node parent = text.parent();
        if (open_.size() == 1 ? !parent.is_document() : parent != open_.back().node)
            return reshaped();
        const TextSummary piece = summarize_piece(content);
        if (piece.has_acute) marked_texts_.push_back({parent, text.text()});
        open_.back().text.add(piece);
    }
    void closed(Node element) override {
        if (!usable()) return;
        if (open_.size() < 2 || open_.back().node != element) return reshaped();
        const Open done = open_.back();
        open_.pop_back();
        open_.back().text.add(done.text);
        if (done.selectors != 0 && done.text.pieces > 0 && done.text.has_acute)
            marked_elements_.push_back({element, done.order, done.text.length(), done.selectors});
    }

    // In document order.
    const std::vector<MarkedText>& marked_texts() const { return marked_texts_; }
    // In the order they closed.
    const std::vector<MarkedElement>& marked_elements() const { return marked_elements_; }

  private:
    struct Open {
        TextSummary text;
        Node node;
        std::size_t order = 0;
        SelectorSet selectors = 0;
    };
    std::optional<CandidateNames> names_;
    std::vector<Open> open_;
    std::size_t order_ = 0;
    std::vector<MarkedText> marked_texts_;
    std::vector<MarkedElement> marked_elements_;
};

struct Candidate {
    std::size_t selector;
    std::size_t order;  // document order of the element
    Node node;
    std::size_t length;
};

// The shortest of the marked elements that match a selector and that the parse read
// whole (a candidate it was cut inside may have lost letters).
std::optional<Node> shortest_candidate(const html::Document& page, const PageReading& reading) {
    // Among equally short ones, the earlier selector's, then the first in document order.
    // An element's later selectors never win over its first, of the same length and place.
    const auto better = [](const Candidate& a, const Candidate& b) {
        return std::tie(a.length, a.selector, a.order) < std::tie(b.length, b.selector, b.order);
    };
    std::optional<Candidate> best;
    for (const MarkedElement& element : reading.marked_elements()) {
        if (!page.is_whole(element.node)) continue;
        const Candidate candidate{static_cast<std::size_t>(std::countr_zero(element.selectors)),
                                  element.order, element.node, element.length};
        if (!best || better(candidate, *best)) best = candidate;
    }
    if (!best) return std::nullopt;
    return best->node;
}

std::optional<LookupResult> extract(const html::Document& page, const PageReading& reading) {
    const std::optional<Node> candidate = shortest_candidate(page, reading);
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
    result.other_accented = fallback_other_stresses(page, reading.marked_texts(), result);
    return result;
}

}  // namespace

std::string fallback_address(std::u32string_view word) {
    return std::string(FALLBACK_SITE_ROOT) + "dict/newsum/" +
           url::encode_path_segment(u32_to_utf8(word));
}

std::optional<LookupResult> extract_fallback(const html::Document& page) {
    return extract(page, read_finished<PageReading>(page));
}

PageResult read_fallback_page(std::string_view body, std::string_view content_type) {
    return read_as_parsed<PageReading>(body, content_type, extract);
}

}  // namespace lirvanto
