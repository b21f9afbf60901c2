// Document::parse: libxml2's HTML parser tokenizes the page and decides where elements
// open and close; the tree is built here, from its SAX events, with our own stack of open
// elements. Only the parser's public, non-deprecated interface is used, and the same calls
// build against every release from 2.9.14 on (the few that changed name sit in `compat`).
//
// Guards around the parse:
// - Depth. The tree never grows deeper than MAX_DEPTH. When it is full and a new element
//   starts, the innermost few open elements move up, with everything they hold, to be
//   the last child of the element at half the cap, and the elements in between are
//   closed in the tree (they stay open for the parser, and what they held stays where it
//   was). Document order is unchanged, every element is kept with its attributes and
//   text, and a small structure such as a headword comes through whole however deep it
//   stands. Each move makes room for half the cap, so the cost stays linear.
// - Size. The tree holds at most MAX_ELEMENTS elements (comments and processing
//   instructions count as elements) and MAX_NODES nodes of any kind (attributes and
//   texts too, so that elements heavy with attributes cannot make the tree outgrow the
//   elements' bound); past either the parse stops and the tree built so far is kept.
// - Stray end tags. The parser looks for an end tag's element through its whole stack of
//   open elements; tens of thousands of end tags that match nothing, against a deep
//   stack, would cost minutes. An end tag the parser has read (its position is behind the
//   parser's) that closed nothing searched the whole stack, whose depth is ours to know:
//   it is charged that depth, and past a budget proportional to the page's length the
//   parse stops. End tags that close elements cost no more than the elements they close.
//   The attributes of one start tag, each of which the parser compares with all before
//   it, are charged to the same budget.
// - Anything else slow. The parser reads the page through a callback, and a parse that
//   runs far longer than a page of its size can take is ended there as well.
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/dict.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lookup/html/html.h"
#include "lookup/html/page_text.h"
#include "lookup/text/ascii.h"

namespace lirvanto::html {

namespace {

// The calls whose names differ between releases.
namespace compat {

htmlParserCtxtPtr new_context(htmlSAXHandler* sax, void* user_data) {
#if LIBXML_VERSION >= 21100
    return htmlNewSAXParserCtxt(sax, user_data);
#else
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    if (ctxt) {
        *ctxt->sax = *sax;
        ctxt->userData = user_data;
    }
    return ctxt;
#endif
}

// How many bytes of the page the parser has read.
std::size_t parse_position(htmlParserCtxtPtr ctxt) {
#if LIBXML_VERSION >= 21500
    unsigned long position = 0;
    if (xmlCtxtGetInputPosition(ctxt, 0, nullptr, nullptr, nullptr, &position) < 0) return 0;
    return position;
#else
    const long position = xmlByteConsumed(ctxt);
    return position < 0 ? 0 : static_cast<std::size_t>(position);
#endif
}

// The parser's dictionary of names.
xmlDictPtr parser_dict(htmlParserCtxtPtr ctxt) {
#if LIBXML_VERSION >= 21400
    return xmlCtxtGetDict(ctxt);
#else
    return ctxt->dict;
#endif
}

// Parses the page that `read` hands over, as UTF-8, into the SAX handler of `ctxt`.
void parse_utf8(htmlParserCtxtPtr ctxt, xmlInputReadCallback read, xmlInputCloseCallback close,
                void* read_context, int options) {
#if LIBXML_VERSION >= 21300
    xmlDocPtr own = htmlCtxtReadIO(ctxt, read, close, read_context, nullptr, "UTF-8", options);
    if (own) xmlFreeDoc(own);
#else
    // Before 2.13, naming an encoding to htmlCtxtReadIO installs a converter even for
    // UTF-8, and an unnamed one is guessed; an input stream can say UTF-8 instead.
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(read, close, read_context, XML_CHAR_ENCODING_UTF8);
    if (!buffer) throw std::runtime_error("HTML parser failed");
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_UTF8);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        throw std::runtime_error("HTML parser failed");
    }
    if (inputPush(ctxt, input) < 0) {
        xmlFreeInputStream(input);
        throw std::runtime_error("HTML parser failed");
    }
    htmlCtxtUseOptions(ctxt, options);
    // Not among the options this release's HTML parser takes over.
    ctxt->options |= options & XML_PARSE_HUGE;
    htmlParseDocument(ctxt);
    if (ctxt->myDoc) xmlFreeDoc(std::exchange(ctxt->myDoc, nullptr));
#endif
}

}  // namespace compat

// When the tree is full: the depth it is cut back to, and how many of the innermost open
// elements move up with their content.
constexpr std::size_t CUT_TO_DEPTH = Document::MAX_DEPTH / 2;
constexpr std::size_t MOVED_UP = 16;
// Attributes of one element beyond this many are dropped: no page needs them.
constexpr std::size_t MAX_ATTRIBUTES = 1024;
// Stack entries that the searches for stray end tags may visit: a minimum, and so many
// per byte of the page. A search of a deep stack costs about 12 ns an entry, so the worst
// 1 MB page stays under four times an ordinary one; small sloppy pages search up to five
// million entries.
constexpr std::uint64_t STACK_SEARCH_PER_BYTE = 1;
constexpr std::uint64_t STACK_SEARCH_MINIMUM = 6'000'000;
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
// Start tags shorter than this are not counted attribute by attribute.
constexpr std::size_t SHORT_TAG = 256;

std::atomic<bool> parse_time_limited{true};

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

struct ParseState {
    htmlParserCtxtPtr ctxt = nullptr;
    std::unique_ptr<xmlDoc, DocFree> doc;
    std::string_view input;
    std::size_t fed = 0;
    bool stopped = false;
    std::size_t elements = 0;
    std::size_t nodes = 0;  // elements, attributes, texts, comments and instructions

    // Counts `count` more nodes; false, and the parse stops, once they would exceed the cap.
    bool take_nodes(std::size_t count) {
        if (nodes + count > Document::MAX_NODES) {
            stop();
            return false;
        }
        nodes += count;
        return true;
    }

    // Counts one more element (comments and processing instructions count as elements)
    // that brings `count` nodes; false, and the parse stops, once it would exceed a cap.
    bool take_element(std::size_t count) {
        if (elements >= Document::MAX_ELEMENTS) {
            stop();
            return false;
        }
        if (!take_nodes(count)) return false;
        ++elements;
        return true;
    }

    // One entry per element open in the parser: the element, or null once it is closed
    // in the tree; and its name, interned in the document's dictionary.
    std::vector<xmlNodePtr> open;
    std::vector<const xmlChar*> open_names;
    // The names of the elements built so far, interned.
    std::unordered_set<const xmlChar*> element_names;
    // For each element open in the tree, outermost first, its entry in `open`.
    std::vector<std::size_t> tree_entries;
    // Text not yet in the tree: the parser hands over one text in many pieces.
    std::string text;

    // End tags: how far the page has been scanned for them, where the last one found
    // ends, and whether it closed an element.
    std::size_t scanned = 0;
    std::size_t end_tag_end = 0;
    const xmlChar* end_tag_name = nullptr;  // null: no element of the page has that name
    bool end_tag_pending = false;
    bool end_tag_closed = false;
    // Whether the scan stands inside a start tag.
    bool in_start_tag = false;
    // The same for the bytes handed to the parser, with the tag's attributes so far and
    // whether the last byte was a space.
    bool ahead_in_tag = false;
    std::uint64_t ahead_attributes = 0;
    bool ahead_after_space = false;
    std::uint64_t stack_searched = 0;
    std::uint64_t stack_search_budget = 0;
    std::clock_t deadline = 0;

    xmlNodePtr parent() const {
        return tree_entries.empty() ? reinterpret_cast<xmlNodePtr>(doc.get())
                                    : open[tree_entries.back()];
    }

    bool reading = false;  // inside read_page, where the parser must not be stopped

    void stop() {
        if (stopped) return;
        stopped = true;
        // From inside a read, the end of the page stops it instead.
        if (!reading) xmlStopParser(ctxt);
    }

    void add(xmlNodePtr node) {
        if (!node) {
            stop();
            return;
        }
        xmlAddChild(parent(), node);
    }

    void flush_text() {
        if (text.empty()) return;
        if (!take_nodes(1)) {
            text.clear();
            return;
        }
        add(xmlNewDocTextLen(doc.get(), reinterpret_cast<const xmlChar*>(text.data()),
                             static_cast<int>(text.size())));
        text.clear();
    }

    void charge(std::uint64_t cost) {
        stack_searched += cost;
        if (stack_searched > stack_search_budget) stop();
    }

    std::uint64_t budget_left() const {
        return stack_search_budget - std::min(stack_searched, stack_search_budget);
    }

    // An end tag that closed nothing: the parser searched its stack down to the innermost
    // element of that name, or all of it.
    void settle_end_tag() {
        if (end_tag_pending && !end_tag_closed) {
            std::size_t searched = 1;
            if (end_tag_name) {
                // Our own search ends where the budget would: it costs no more than it guards.
                const std::size_t limit = static_cast<std::size_t>(
                    std::min<std::uint64_t>(open_names.size(), budget_left() + 1));
                while (searched < limit && open_names[open_names.size() - searched] != end_tag_name)
                    ++searched;
            } else {
                searched = std::max<std::size_t>(open_names.size(), 1);
            }
            charge(searched);
        }
        end_tag_pending = false;
    }

    // The interned name of the end tag whose name starts at `at`, as the parser lower-cases
    // it, or null.
    const xmlChar* end_tag_name_at(std::size_t at) const {
        constexpr std::size_t LONGEST = 64;
        char name[LONGEST];
        std::size_t n = 0;
        for (; at + n < input.size(); ++n) {
            char c = input[at + n];
            if (c == '>' || c == '/' || is_ascii_space(c)) break;
            if (n == LONGEST) return nullptr;
            name[n] = ascii_lower(c);
        }
        const xmlChar* interned =
            xmlDictExists(doc->dict, reinterpret_cast<const xmlChar*>(name), static_cast<int>(n));
        // The dictionary is the parser's: it holds end tags' and attributes' names too.
        return interned && element_names.count(interned) ? interned : nullptr;
    }

    // Charges what the parser has done up to `position` of the page (see the top of this
    // file). `closing` says whether this is an element's end: one that comes where an end
    // tag ends was closed by it.
    void account(std::size_t position, bool closing) {
        position = std::min(position, fed);
        while (scanned < position) {
            if (in_start_tag) {
                // A start tag's attributes were charged when it was handed over.
                const void* close = std::memchr(input.data() + scanned, '>', position - scanned);
                if (!close) {
                    scanned = position;
                    break;
                }
                scanned =
                    static_cast<std::size_t>(static_cast<const char*>(close) - input.data()) + 1;
                in_start_tag = false;
                continue;
            }
            const void* found = std::memchr(input.data() + scanned, '<', position - scanned);
            if (!found) {
                scanned = position;
                break;
            }
            const std::size_t at =
                static_cast<std::size_t>(static_cast<const char*>(found) - input.data());
            if (at + 2 < input.size() && input[at + 1] == '/' && is_ascii_letter(input[at + 2])) {
                const std::size_t close = input.find('>', at + 2);
                const std::size_t end = close == std::string_view::npos ? input.size() : close + 1;
                if (end > position) {
                    scanned = at;  // not read through yet
                    break;
                }
                settle_end_tag();
                end_tag_pending = true;
                end_tag_closed = false;
                end_tag_end = end;
                end_tag_name = end_tag_name_at(at + 2);
                scanned = end;
                continue;
            }
            // A misplaced <body> is looked for among all open elements too.
            if (at + 5 <= input.size() && ascii_lower_equals(input.substr(at + 1, 4), "body")) {
                charge(std::max<std::size_t>(open.size(), 1));
            }
            if (at + 1 < input.size() && is_ascii_letter(input[at + 1])) {
                in_start_tag = true;
                scanned = at + 2;
                continue;
            }
            scanned = at + 1;
        }
        if (end_tag_pending && end_tag_end != position) settle_end_tag();
        if (closing && end_tag_pending && end_tag_end == position) end_tag_closed = true;
    }

    // How much of the `n` bytes after `fed` to hand the parser: all of them unless, at
    // their worst (every end tag searching the whole stack, as deep as their start tags
    // can make it), they would overrun the budget; then only as much as fits, and one byte
    // at least. The parser does what it has been given even after it is stopped, so this
    // keeps the work past the budget small. The attributes of start tags are charged here:
    // the parser compares each one with all before it in its tag. They are counted as the
    // runs of non-space bytes after the tag's name (near enough: a quoted value with
    // spaces counts more than once).
    std::size_t affordable(std::size_t n) {
        const std::uint64_t remaining = budget_left();
        const std::uint64_t depth = open_names.size();
        const char* const bytes = input.data() + fed;
        std::uint64_t starts = 0, ends = 0, attributes = 0;
        const auto over = [&] { return attributes + ends * (depth + starts) > remaining; };
        std::size_t i = 0;
        while (i < n) {
            if (ahead_in_tag) {
                for (; i < n; ++i) {
                    const char c = bytes[i];
                    if (c == '>') {
                        ahead_in_tag = false;
                        ++i;
                        break;
                    }
                    const bool space = is_ascii_space(c);
                    if (!space && ahead_after_space) {
                        attributes += ahead_attributes++;
                        if (over()) {
                            ++i;
                            break;
                        }
                    }
                    ahead_after_space = space;
                }
            } else {
                const void* lt = std::memchr(bytes + i, '<', n - i);
                if (!lt) {
                    i = n;
                    break;
                }
                i = static_cast<std::size_t>(static_cast<const char*>(lt) - bytes) + 1;
                if (fed + i < input.size()) {
                    const char next = input[fed + i];
                    if (next == '/') {
                        ++ends;
                    } else if (is_ascii_letter(next)) {
                        ++starts;
                        // A short tag is passed over whole: its attributes cost the parser
                        // no more than a few dozen comparisons a byte.
                        const void* close =
                            std::memchr(bytes + i, '>', std::min(n, i + SHORT_TAG) - i);
                        if (close) {
                            i = static_cast<std::size_t>(static_cast<const char*>(close) - bytes) +
                                1;
                        } else {
                            ahead_in_tag = true;
                            ahead_attributes = 0;
                            ahead_after_space = false;
                        }
                    }
                }
            }
            if (over()) break;
        }
        charge(attributes);
        return std::max<std::size_t>(i, 1);
    }

    void account_here(bool closing) { account(compat::parse_position(ctxt), closing); }

    // Makes room below a full tree (see the top of this file).
    void cut_back() {
        const std::size_t depth = tree_entries.size();
        if (depth < CUT_TO_DEPTH + MOVED_UP) return;
        const auto first_closed = tree_entries.begin() + CUT_TO_DEPTH;
        const auto first_moved = tree_entries.end() - MOVED_UP;
        xmlNodePtr moved = open[*first_moved];
        for (auto it = first_closed; it != first_moved; ++it) open[*it] = nullptr;
        tree_entries.erase(first_closed, first_moved);
        xmlUnlinkNode(moved);
        xmlAddChild(open[tree_entries[CUT_TO_DEPTH - 1]], moved);
    }
};

ParseState& state_of(void* user_data) { return *static_cast<ParseState*>(user_data); }

// An attribute without its value. A name the parser interned in the dictionary the tree
// shares is taken as it is, as the parser's own tree builder does: xmlNewDocProp would
// look it up again.
xmlAttrPtr new_attribute(xmlDocPtr doc, const xmlChar* name) {
    if (!doc->dict || xmlDictOwns(doc->dict, name) != 1) return xmlNewDocProp(doc, name, nullptr);
    auto* attr = static_cast<xmlAttrPtr>(xmlMalloc(sizeof(xmlAttr)));
    if (!attr) return nullptr;
    std::memset(attr, 0, sizeof(xmlAttr));
    attr->type = XML_ATTRIBUTE_NODE;
    attr->name = name;
    attr->doc = doc;
    return attr;
}

void start_element(void* user_data, const xmlChar* name, const xmlChar** attributes) {
    ParseState& state = state_of(user_data);
    if (state.stopped) return;
    state.flush_text();
    // The end tags read so far are charged at the next element's end or the next read.
    std::size_t attribute_count = 0;
    while (attributes && attributes[2 * attribute_count] && attribute_count < MAX_ATTRIBUTES)
        ++attribute_count;
    // Each attribute is two nodes: itself and its value's text.
    if (!state.take_element(1 + 2 * attribute_count)) return;
    if (state.tree_entries.size() >= Document::MAX_DEPTH) state.cut_back();
    // A name the parser interned is the tree's too (they share the dictionary): taken as
    // it is, it needs no second lookup. Names the parser supplies itself are not interned.
    xmlDictPtr dict = state.doc->dict;
    xmlNodePtr node =
        dict && xmlDictOwns(dict, name) == 1
            ? xmlNewDocNodeEatName(state.doc.get(), nullptr, const_cast<xmlChar*>(name), nullptr)
            : xmlNewDocNode(state.doc.get(), nullptr, name, nullptr);
    if (!node) {
        state.stop();
        return;
    }
    xmlAttrPtr last = nullptr;
    for (std::size_t i = 0; attributes && attributes[2 * i] && i < MAX_ATTRIBUTES; ++i) {
        // Values come decoded; xmlNewDocProp would read "&" in them as a reference again.
        xmlAttrPtr attr = new_attribute(state.doc.get(), attributes[2 * i]);
        if (!attr) break;
        if (const xmlChar* value = attributes[2 * i + 1]) {
            xmlNodePtr text = xmlNewDocText(state.doc.get(), value);
            if (text) {
                attr->children = attr->last = text;
                text->parent = reinterpret_cast<xmlNodePtr>(attr);
            }
        }
        // Linked at the end directly: adding through the element would walk its list.
        attr->parent = node;
        if (last) {
            last->next = attr;
            attr->prev = last;
        } else {
            node->properties = attr;
        }
        last = attr;
    }
    xmlAddChild(state.parent(), node);
    state.open.push_back(node);
    state.open_names.push_back(node->name);
    state.element_names.insert(node->name);
    state.tree_entries.push_back(state.open.size() - 1);
}

void end_element(void* user_data, const xmlChar*) {
    ParseState& state = state_of(user_data);
    if (state.stopped) return;
    state.flush_text();
    state.account_here(true);
    if (state.open.empty()) return;
    const bool in_tree = state.open.back() != nullptr;
    state.open.pop_back();
    state.open_names.pop_back();
    // The parser's innermost element is open in the tree: it is the tree's innermost.
    if (in_tree) state.tree_entries.pop_back();
}

void characters(void* user_data, const xmlChar* text, int length) {
    ParseState& state = state_of(user_data);
    if (state.stopped || length <= 0) return;
    append_visible(state.text, std::string_view(reinterpret_cast<const char*>(text),
                                                static_cast<std::size_t>(length)));
}

void comment(void* user_data, const xmlChar* value) {
    ParseState& state = state_of(user_data);
    if (state.stopped) return;
    state.flush_text();
    if (!state.take_element(1)) return;
    std::string visible;
    append_visible(visible, value ? reinterpret_cast<const char*>(value) : "");
    state.add(xmlNewDocComment(state.doc.get(), reinterpret_cast<const xmlChar*>(visible.c_str())));
}

void processing_instruction(void* user_data, const xmlChar* target, const xmlChar* data) {
    ParseState& state = state_of(user_data);
    if (state.stopped) return;
    state.flush_text();
    if (!state.take_element(1)) return;
    state.add(xmlNewDocPI(state.doc.get(), target, data));
}

// Nothing is printed.
void on_message(void*, const char*, ...) {}

// How many bytes of the page to hand the parser now; 0 ends the page.
std::size_t next_piece(ParseState& state, int length) {
    if (state.stopped || (parse_time_limited && std::clock() > state.deadline)) return 0;
    state.account_here(false);
    if (state.stopped) return 0;
    std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(std::max(length, 0)),
                                           READ_CHUNK, state.input.size() - state.fed});
    if (n > 0) n = state.affordable(n);
    return state.stopped ? 0 : n;
}

int read_page(void* context, char* buffer, int length) {
    ParseState& state = *static_cast<ParseState*>(context);
    // The end of the page, as far as the parser is concerned: it closes what is open.
    state.reading = true;
    const std::size_t n = next_piece(state, length);
    state.reading = false;
    std::memcpy(buffer, state.input.data() + state.fed, n);
    state.fed += n;
    return static_cast<int>(n);
}

int close_page(void*) { return 0; }

struct ContextFree {
    void operator()(htmlParserCtxtPtr ctxt) const { htmlFreeParserCtxt(ctxt); }
};

}  // namespace

void set_parse_time_limit(bool enabled) { parse_time_limited = enabled; }

Document Document::parse(std::string_view utf8_html) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    // An empty view may have no data at all, which memchr and memcpy must not be given.
    if (utf8_html.empty()) utf8_html = std::string_view("", 0);
    std::string cleaned;
    if (needs_line_and_nul_cleanup(utf8_html)) {
        cleaned = without_nul_and_cr(utf8_html);
        utf8_html = cleaned;
    }

    ParseState state;
    state.doc.reset(htmlNewDocNoDtD(nullptr, nullptr));
    if (!state.doc) throw std::runtime_error("HTML parser failed");
    state.input = utf8_html;
    state.stack_search_budget =
        STACK_SEARCH_MINIMUM + STACK_SEARCH_PER_BYTE * static_cast<std::uint64_t>(utf8_html.size());
    const double seconds = PARSE_SECONDS_MINIMUM + PARSE_SECONDS_PER_MIB *
                                                       static_cast<double>(utf8_html.size()) /
                                                       (1 << 20);
    state.deadline = std::clock() + static_cast<std::clock_t>(seconds * CLOCKS_PER_SEC);

    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = start_element;
    sax.endElement = end_element;
    sax.characters = characters;
    // The parser keeps white space; which of it counts as ignorable differs between
    // releases, and browsers keep it all.
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = characters;
    sax.comment = comment;
    sax.processingInstruction = processing_instruction;
    sax.warning = on_message;
    sax.error = on_message;
    sax.fatalError = on_message;

    std::unique_ptr<htmlParserCtxt, ContextFree> ctxt(compat::new_context(&sax, &state));
    if (!ctxt) throw std::runtime_error("HTML parser failed");
    state.ctxt = ctxt.get();
    // Tag and attribute names are interned in the parser's dictionary, which the tree
    // shares, as the parser's own tree builder does.
    state.doc->dict = compat::parser_dict(ctxt.get());
    if (state.doc->dict) {
        xmlDictReference(state.doc->dict);
    } else {
        state.doc->dict = xmlDictCreate();
    }

    // The page is UTF-8 already, whatever its <meta> says; nothing is fetched. The
    // parser's limit on the length of one text would otherwise end the parse there.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD |
                        HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT | XML_PARSE_HUGE;
    compat::parse_utf8(ctxt.get(), read_page, close_page, &state, options);
    state.flush_text();
    return Document(state.doc.release());
}

}  // namespace lirvanto::html
