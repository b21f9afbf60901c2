// Document::parse: libxml2's HTML parser tokenizes the page and decides where elements
// open and close; the tree is built here, from its SAX events (tree_builder.h). Only the
// parser's public, non-deprecated interface is used, and the same calls build against
// every release from 2.9.14 on (the few that changed name sit in libxml_compat.h).
//
// Guards around the parse: the tree's depth (tree_builder.h); its size and the parser's
// searches of its own stack (parse_limits.h); and anything else slow: the parser reads the
// page through a callback, and a parse that runs far longer than a page of its size can
// take is ended there as well.
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lookup/html/browser_markup.h"
#include "lookup/html/html.h"
#include "lookup/html/libxml_compat.h"
#include "lookup/html/page_text.h"
#include "lookup/html/parse_limits.h"
#include "lookup/html/tree_builder.h"
#include "lookup/html/tree_release.h"

namespace lirvanto::html {

namespace {

// Attributes of one element beyond this many are dropped, but for the few the sources and
// the selectors read: no page needs more.
constexpr std::size_t MAX_ATTRIBUTES = 1024;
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
// The clock is read at every few of the parser's reads, not at each: the thread's
// processor time takes a system call, and the parser reads 4 KB at a time.
constexpr unsigned READS_PER_CLOCK_READING = 8;

std::atomic<bool> parse_time_limited{true};

struct DocFree {
    void operator()(xmlDocPtr doc) const { detail::free_built_document(doc); }
};

std::string_view view(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The attributes kept past MAX_ATTRIBUTES.
bool is_always_kept(const xmlChar* name) {
    const std::string_view n = view(name);
    return n == "class" || n == "id" || n == "src" || n == "href";
}

// Whether the dictionary holds a name the parser hands over. Tags and attributes repeat
// their names throughout a page, so the answers for recent names are kept: asking the
// dictionary walks its pools. A name it holds stays in it while it lives, so a kept "yes"
// never goes stale; a kept "no" at an address reused since costs only a second lookup.
class OwnedNames {
  public:
    void use(xmlDictPtr dict) { dict_ = dict; }
    bool owns(const xmlChar* name) {
        Slot& slot = slots_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % slots_.size()];
        if (slot.name != name) {
            slot.name = name;
            slot.owned = dict_ && xmlDictOwns(dict_, name) == 1;
        }
        return slot.owned;
    }

  private:
    struct Slot {
        const xmlChar* name = nullptr;
        bool owned = false;
    };
    xmlDictPtr dict_ = nullptr;
    std::array<Slot, 64> slots_{};
};

// One parse: the parser's context, the tree it builds and the guards around it.
struct ParseState {
    ParseState(std::unique_ptr<xmlDoc, DocFree> document, std::string_view page,
               TreeObserver* observer)
        : doc(std::move(document)), input(page), tree(doc.get(), observer), budget(page) {}

    htmlParserCtxtPtr ctxt = nullptr;
    std::unique_ptr<xmlDoc, DocFree> doc;
    std::string_view input;
    std::size_t fed = 0;
    std::optional<CutReason> cut;
    bool reading = false;  // inside read_page, where the parser must not be stopped
    detail::TreeBuilder tree;
    detail::NodeCaps caps;
    detail::MarkupBudget budget;
    OwnedNames owned_names;
    const xmlChar* template_name = nullptr;  // interned
    double deadline = 0;                     // in the parsing thread's processor time
    unsigned reads = 0;
    // While a <template> is open, the parser's depth just inside it: its content is no
    // part of the page, as in a browser, and is left out of the tree.
    std::size_t template_depth = 0;

    bool stopped() const { return cut.has_value(); }

    // Ends the parse; the tree keeps what came before.
    void stop(CutReason reason) {
        if (cut) return;
        cut = reason;
        // From inside a read, the end of the page stops it instead.
        if (!reading) xmlStopParser(ctxt);
    }

    bool in_template() const { return template_depth != 0; }

    bool take_nodes(std::size_t count) {
        if (caps.take_nodes(count)) return true;
        stop(CutReason::nodes);
        return false;
    }

    bool take_element(std::size_t count) {
        if (caps.take_element(count)) return true;
        stop(caps.elements_full() ? CutReason::elements : CutReason::nodes);
        return false;
    }

    void add(xmlNodePtr node) {
        if (!tree.add(node)) stop(CutReason::nodes);
    }

    void flush_text() {
        if (tree.pending_text().empty()) return;
        if (!take_nodes(1)) {
            tree.pending_text().clear();
            return;
        }
        if (!tree.flush_text()) stop(CutReason::nodes);
    }

    void account_here(bool closing) {
        budget.account(compat::parse_position(ctxt), fed, closing, tree.open_names());
        if (budget.spent()) stop(CutReason::markup);
    }

    // The elements open at the cut, which the Document reports as not whole.
    std::unordered_set<const void*> open_at_cut() const {
        std::unordered_set<const void*> open;
        if (!cut) return open;
        for (xmlNodePtr element : tree.open_elements())
            if (element) open.insert(element);
        return open;
    }
};

ParseState& state_of(void* user_data) { return *static_cast<ParseState*>(user_data); }

// An attribute without its value. A name the parser interned in the dictionary the tree
// shares is taken as it is, as the parser's own tree builder does: xmlNewDocProp would
// look it up again.
xmlAttrPtr new_attribute(xmlDocPtr doc, OwnedNames& owned, const xmlChar* name) {
    if (!owned.owns(name)) return xmlNewDocProp(doc, name, nullptr);
    auto* attr = static_cast<xmlAttrPtr>(xmlMalloc(sizeof(xmlAttr)));
    if (!attr) return nullptr;
    // Copied from a zeroed one: memset's code here is a string instruction, slower for a
    // struct this small than the few plain stores this gives.
    static constexpr xmlAttr ZEROED{};
    std::memcpy(attr, &ZEROED, sizeof(xmlAttr));
    attr->type = XML_ATTRIBUTE_NODE;
    attr->name = name;
    attr->doc = doc;
    return attr;
}

std::size_t attribute_count(const xmlChar** attributes) {
    std::size_t count = 0;
    while (attributes && attributes[2 * count]) ++count;
    return count;
}

// Which of the `count` attributes of a start tag the tree keeps: all of them up to
// MAX_ATTRIBUTES; past it, the first MAX_ATTRIBUTES and the ones the sources read, whose
// indices are in `past_cap`. `attributes` holds name, value, name, value... and null.
struct KeptAttributes {
    KeptAttributes(const xmlChar** attributes, std::size_t count) : all(count) {
        if (count <= MAX_ATTRIBUTES) return;
        for (std::size_t i = 0; i < count; ++i) {
            if (i < MAX_ATTRIBUTES || is_always_kept(attributes[2 * i])) past_cap.push_back(i);
        }
    }
    std::size_t size() const { return all <= MAX_ATTRIBUTES ? all : past_cap.size(); }
    std::size_t operator[](std::size_t k) const { return all <= MAX_ATTRIBUTES ? k : past_cap[k]; }

    std::size_t all;
    std::vector<std::size_t> past_cap;
};

// Gives `node` the attributes at `kept` of `attributes`, in their order.
void set_attributes(xmlDocPtr doc, OwnedNames& owned, xmlNodePtr node, const xmlChar** attributes,
                    const KeptAttributes& kept) {
    xmlAttrPtr last = nullptr;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::size_t i = kept[k];
        // Values come decoded; xmlNewDocProp would read "&" in them as a reference again.
        xmlAttrPtr attr = new_attribute(doc, owned, attributes[2 * i]);
        if (!attr) break;
        if (const xmlChar* value = attributes[2 * i + 1]) {
            xmlNodePtr text = xmlNewDocText(doc, value);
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
}

void start_element(void* user_data, const xmlChar* name, const xmlChar** attributes) {
    ParseState& state = state_of(user_data);
    if (state.stopped()) return;
    xmlDictPtr dict = state.doc->dict;
    if (state.in_template()) {
        // Followed for the parser's stack only.
        const xmlChar* interned = xmlDictLookup(dict, name, -1);
        state.tree.open_outside_tree(interned);
        state.budget.note_element(interned);
        return;
    }
    state.flush_text();
    // The end tags read so far are charged at the next element's end or the next read.
    const KeptAttributes kept(attributes, attribute_count(attributes));
    // Each attribute is two nodes: itself and its value's text.
    if (!state.take_element(1 + 2 * kept.size())) return;
    // A name the parser interned is the tree's too (they share the dictionary): taken as
    // it is, it needs no second lookup. Names the parser supplies itself are not interned.
    xmlNodePtr node =
        state.owned_names.owns(name)
            ? xmlNewDocNodeEatName(state.doc.get(), nullptr, const_cast<xmlChar*>(name), nullptr)
            : xmlNewDocNode(state.doc.get(), nullptr, name, nullptr);
    if (!node) {
        state.stop(CutReason::nodes);
        return;
    }
    set_attributes(state.doc.get(), state.owned_names, node, attributes, kept);
    state.tree.open(node);
    state.budget.note_element(node->name);
    const bool is_template =
        state.template_name ? node->name == state.template_name : view(node->name) == "template";
    if (is_template) state.template_depth = state.tree.open_names().size();
}

void end_element(void* user_data, const xmlChar*) {
    ParseState& state = state_of(user_data);
    if (state.stopped()) return;
    state.flush_text();
    state.account_here(true);
    // An element the cut came at stays open: it may not have been read to its end.
    if (state.stopped()) return;
    if (state.tree.open_names().size() == state.template_depth) state.template_depth = 0;
    state.tree.close();
}

void characters(void* user_data, const xmlChar* text, int length) {
    ParseState& state = state_of(user_data);
    if (state.stopped() || state.in_template() || length <= 0) return;
    append_visible(state.tree.pending_text(), std::string_view(reinterpret_cast<const char*>(text),
                                                               static_cast<std::size_t>(length)));
}

void comment(void* user_data, const xmlChar* value) {
    ParseState& state = state_of(user_data);
    if (state.stopped() || state.in_template()) return;
    state.flush_text();
    if (!state.take_element(1)) return;
    std::string visible;
    append_visible(visible, value ? reinterpret_cast<const char*>(value) : "");
    state.add(xmlNewDocComment(state.doc.get(), reinterpret_cast<const xmlChar*>(visible.c_str())));
}

// Nothing is printed.
void on_message(void*, const char*, ...) {}

// How many bytes of the page to hand the parser now; 0 ends the page.
std::size_t next_piece(ParseState& state, int length) {
    if (parse_time_limited && ++state.reads % READS_PER_CLOCK_READING == 0 &&
        detail::thread_cpu_seconds() > state.deadline)
        state.stop(CutReason::time);
    if (state.budget.exhausted()) state.stop(CutReason::markup);
    if (state.stopped()) return 0;
    state.account_here(false);
    if (state.stopped()) return 0;
    std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(std::max(length, 0)),
                                           READ_CHUNK, state.input.size() - state.fed});
    if (n > 0) n = state.budget.affordable(state.fed, n, state.tree.open_names().size());
    return n;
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

Document Document::parse(std::string_view utf8_html, TreeObserver* observer) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    // An empty view may have no data at all, which memchr and memcpy must not be given.
    if (utf8_html.empty())
        utf8_html = std::string_view("", 0);  // NOLINT(bugprone-string-constructor)
    std::string cleaned;
    if (needs_line_and_nul_cleanup(utf8_html)) {
        cleaned = without_nul_and_cr(utf8_html);
        utf8_html = cleaned;
    }
    std::string rewritten;
    if (detail::rewrite_for_browser_reading(utf8_html, rewritten)) utf8_html = rewritten;

    std::unique_ptr<xmlDoc, DocFree> doc(htmlNewDocNoDtD(nullptr, nullptr));
    if (!doc) throw std::runtime_error("HTML parser failed");
    ParseState state(std::move(doc), utf8_html, observer);
    state.deadline = detail::thread_cpu_seconds() + PARSE_SECONDS_MINIMUM +
                     PARSE_SECONDS_PER_MIB * static_cast<double>(utf8_html.size()) / (1 << 20);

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
    // A processing instruction adds nothing to the page, as in a browser.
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
    state.budget.use_dict(state.doc->dict);
    state.owned_names.use(state.doc->dict);
    // Every element's name is interned there, the parser's own and those the tree adds.
    state.template_name =
        xmlDictLookup(state.doc->dict, reinterpret_cast<const xmlChar*>("template"), -1);
    if (observer) observer->began(Names(state.doc->dict, true));

    // The page is UTF-8 already, whatever its <meta> says; nothing is fetched. The
    // parser's limit on the length of one text would otherwise end the parse there.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD |
                        HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT | XML_PARSE_HUGE;
    compat::parse_utf8(ctxt.get(), read_page, close_page, &state, options);
    state.flush_text();
    return Document(state.doc.release(), state.cut, state.open_at_cut());
}

}  // namespace lirvanto::html
