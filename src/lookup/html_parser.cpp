// Document::parse: libxml2's HTML parser, with three guards around it.
//
// - Depth. The tree never grows deeper than MAX_DEPTH. When it is full and a new element
//   starts, the innermost few open elements move up, with everything they hold, to be
//   the last child of the element at half the cap, and the elements in between are
//   closed in the tree (they stay open for the parser, and what they held stays where it
//   was). Document order is unchanged, every element is kept with its attributes and
//   text, and a small structure such as a headword comes through whole however deep it
//   stands. Each move makes room for half the cap, so the cost stays linear.
// - Stray end tags. The parser looks for an end tag's element through its whole stack
//   of open elements; tens of thousands of unmatched end tags against a deep stack would
//   cost minutes. Every parse error that comes with such a search is charged the open
//   elements it searched, and past a budget proportional to the page's length the parse
//   stops: the tree built so far is kept.
// - Anything else slow. The parser reads the page through a callback, and a parse that
//   runs far longer than a page of its size can take is ended there as well. (A start
//   tag with a hundred thousand attributes is one such page: the parser compares every
//   attribute with all earlier ones.)
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "lookup/html.h"

namespace lirvanto::html {

namespace {

// When the tree is full: the depth it is cut back to, and how many of the innermost open
// elements move up with their content.
constexpr std::size_t CUT_TO_DEPTH = Document::MAX_DEPTH / 2;
constexpr std::size_t MOVED_UP = 16;
// Attributes of one element beyond this many are dropped: building them costs the
// square of their number, and no page needs them.
constexpr std::size_t MAX_ATTRIBUTES = 1024;
// Stack entries that searches for end tags may visit, per byte of the page.
constexpr std::uint64_t STACK_SEARCH_PER_BYTE = 16;
constexpr std::uint64_t STACK_SEARCH_MINIMUM = 4'000'000;
// Processor time a parse may take, in seconds: far beyond what ordinary pages of any size
// need (about 60 ms a MiB here). Sanitizers slow everything down several times.
#ifdef LIRVANTO_SANITIZED_BUILD
constexpr double SLOWDOWN = 3;
#else
constexpr double SLOWDOWN = 1;
#endif
constexpr double PARSE_SECONDS_MINIMUM = 2 * SLOWDOWN;
constexpr double PARSE_SECONDS_PER_MIB = 0.25 * SLOWDOWN;
constexpr std::size_t READ_CHUNK = 16 * 1024;

std::atomic<bool> parse_time_limited{true};

struct ParseState {
    std::string_view input;
    std::size_t fed = 0;
    // One entry per element open in the parser: whether it is still open in the tree.
    std::vector<bool> open_in_tree;
    // For each element open in the tree, outermost first, its entry in open_in_tree.
    std::vector<std::size_t> tree_entries;
    std::uint64_t stack_searched = 0;
    std::uint64_t stack_search_budget = 0;
    std::clock_t deadline = 0;
};

ParseState& state_of(void* ctx) {
    return *static_cast<ParseState*>(static_cast<htmlParserCtxtPtr>(ctx)->_private);
}

// Makes room below a full tree (see the top of this file).
void cut_back(htmlParserCtxtPtr ctxt, ParseState& state) {
    const std::size_t depth = static_cast<std::size_t>(ctxt->nodeNr);
    if (depth != state.tree_entries.size() || depth < CUT_TO_DEPTH + MOVED_UP) return;
    std::vector<xmlNodePtr> moved(MOVED_UP);
    for (std::size_t i = MOVED_UP; i-- > 0;) moved[i] = nodePop(ctxt);
    while (static_cast<std::size_t>(ctxt->nodeNr) > CUT_TO_DEPTH) nodePop(ctxt);
    const auto first_closed = state.tree_entries.begin() + CUT_TO_DEPTH;
    const auto first_moved = state.tree_entries.end() - MOVED_UP;
    for (auto it = first_closed; it != first_moved; ++it) state.open_in_tree[*it] = false;
    state.tree_entries.erase(first_closed, first_moved);
    xmlUnlinkNode(moved.front());
    xmlAddChild(ctxt->node, moved.front());
    for (xmlNodePtr node : moved) nodePush(ctxt, node);
}

void start_element(void* ctx, const xmlChar* name, const xmlChar** attributes) {
    auto* ctxt = static_cast<htmlParserCtxtPtr>(ctx);
    ParseState& state = state_of(ctx);
    if (ctxt->nodeNr >= static_cast<int>(Document::MAX_DEPTH)) cut_back(ctxt, state);
    std::vector<const xmlChar*> kept;
    if (attributes) {
        std::size_t count = 0;
        while (attributes[2 * count]) ++count;
        if (count > MAX_ATTRIBUTES) {
            kept.assign(attributes, attributes + 2 * MAX_ATTRIBUTES);
            kept.push_back(nullptr);
            kept.push_back(nullptr);
            attributes = kept.data();
        }
    }
    const int depth_before = ctxt->nodeNr;
    xmlSAX2StartElement(ctx, name, attributes);
    const bool in_tree = ctxt->nodeNr > depth_before;
    if (in_tree) state.tree_entries.push_back(state.open_in_tree.size());
    state.open_in_tree.push_back(in_tree);
}

void end_element(void* ctx, const xmlChar* name) {
    ParseState& state = state_of(ctx);
    if (state.open_in_tree.empty()) return;
    const bool in_tree = state.open_in_tree.back();
    state.open_in_tree.pop_back();
    if (!in_tree) return;
    // The parser's innermost element is open in the tree: it is the tree's innermost.
    state.tree_entries.pop_back();
    xmlSAX2EndElement(ctx, name);
}

void charge(htmlParserCtxtPtr ctxt, std::uint64_t cost) {
    ParseState& state = *static_cast<ParseState*>(ctxt->_private);
    state.stack_searched += cost;
    if (state.stack_searched > state.stack_search_budget) xmlStopParser(ctxt);
}

// How many open elements the parser searched for the end tag `name`: up to its innermost
// open element of that name, or all of them.
std::uint64_t end_tag_search(htmlParserCtxtPtr ctxt, const char* name) {
    const int depth = std::max(ctxt->nameNr, 0);
    if (!name) return static_cast<std::uint64_t>(depth);
    for (int i = depth - 1; i >= 0; --i) {
        const char* open = reinterpret_cast<const char*>(ctxt->nameTab[i]);
        if (open && std::strcmp(open, name) == 0) return static_cast<std::uint64_t>(depth - i);
    }
    return static_cast<std::uint64_t>(depth);
}

// Nothing is printed; an error only counts against the budget.
void on_error(void* ctx, const char*, ...) {
    auto* ctxt = static_cast<htmlParserCtxtPtr>(ctx);
    switch (ctxt->lastError.code) {
        case XML_ERR_TAG_NAME_MISMATCH:  // an end tag that matched no open element nearby
            charge(ctxt, end_tag_search(ctxt, ctxt->lastError.str1));
            break;
        case XML_HTML_STRUCURE_ERROR:  // a misplaced <body>, looked for among all open
            charge(ctxt, static_cast<std::uint64_t>(std::max(ctxt->nameNr, 1)));
            break;
        default:
            charge(ctxt, 1);
            break;
    }
}

void on_warning(void*, const char*, ...) {}

int read_page(void* context, char* buffer, int length) {
    ParseState* state = static_cast<ParseState*>(context);
    // The end of the page, as far as the parser is concerned: it closes what is open.
    if (parse_time_limited && std::clock() > state->deadline) return 0;
    const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(std::max(length, 0)),
                                                 READ_CHUNK, state->input.size() - state->fed});
    std::memcpy(buffer, state->input.data() + state->fed, n);
    state->fed += n;
    return static_cast<int>(n);
}

int close_page(void*) { return 0; }

// The parser takes a NUL byte for the end of the page. Browsers drop it from text, which
// is where it matters here.
std::string without_nul(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (char c : html) {
        if (c != '\0') out.push_back(c);
    }
    return out;
}

struct ContextCloser {
    void operator()(htmlParserCtxtPtr ctxt) const {
        if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        htmlFreeParserCtxt(ctxt);
    }
};

}  // namespace

void set_parse_time_limit(bool enabled) { parse_time_limited = enabled; }

Document Document::parse(std::string_view utf8_html) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    std::string cleaned;
    if (utf8_html.find('\0') != std::string_view::npos) {
        cleaned = without_nul(utf8_html);
        utf8_html = cleaned;
    }

    std::unique_ptr<htmlParserCtxt, ContextCloser> ctxt(htmlNewParserCtxt());
    if (!ctxt) throw std::runtime_error("HTML parser failed");
    ParseState state;
    state.input = utf8_html;
    state.stack_search_budget =
        STACK_SEARCH_MINIMUM + STACK_SEARCH_PER_BYTE * static_cast<std::uint64_t>(utf8_html.size());
    const double seconds = PARSE_SECONDS_MINIMUM + PARSE_SECONDS_PER_MIB *
                                                       static_cast<double>(utf8_html.size()) /
                                                       (1 << 20);
    state.deadline = std::clock() + static_cast<std::clock_t>(seconds * CLOCKS_PER_SEC);
    ctxt->_private = &state;

    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(read_page, close_page, &state, XML_CHAR_ENCODING_UTF8);
    if (!buffer) throw std::runtime_error("HTML parser failed");
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt.get(), buffer, XML_CHAR_ENCODING_UTF8);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        throw std::runtime_error("HTML parser failed");
    }
    if (inputPush(ctxt.get(), input) < 0) {
        xmlFreeInputStream(input);
        throw std::runtime_error("HTML parser failed");
    }

    // The page is UTF-8 already, whatever its <meta> says; nothing is fetched.
    htmlCtxtUseOptions(ctxt.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD |
                                       HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
    // Lifts the parser's limits on depth and on the length of one text, which would
    // otherwise end the parse there: the tree's depth is capped by start_element.
    ctxt->options |= XML_PARSE_HUGE;
    ctxt->sax->startElement = start_element;
    ctxt->sax->endElement = end_element;
    ctxt->sax->error = on_error;
    ctxt->sax->fatalError = on_error;
    ctxt->sax->warning = on_warning;
    ctxt->sax->serror = nullptr;

    htmlParseDocument(ctxt.get());
    xmlDocPtr doc = std::exchange(ctxt->myDoc, nullptr);
    if (!doc) doc = htmlNewDocNoDtD(nullptr, nullptr);  // an empty page
    if (!doc) throw std::runtime_error("HTML parser failed");
    return Document(doc);
}

}  // namespace lirvanto::html
