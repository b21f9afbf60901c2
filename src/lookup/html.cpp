/*
 * Wraps Gumbo's parse tree for reading: Document::parse builds the tree, Node looks into it, and
 * selectors and text_of collect elements and text by walking it. A Document owns the markup, the
 * arena holding the tree, and the pointer to Gumbo's output. Nodes and the string views they
 * return are borrowed, so they must not outlive the Document that holds the tree.
 */
#include "lookup/html.h"

#include <stdexcept>
#include <utility>

#include "lookup/parse_arena.h"
#include "lookup/text.h"

namespace lirvanto::html {

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Gumbo keeps a node's data in a union, so the type decides which member may be read. Text and
// comment nodes have no child list and give null.
const GumboVector* children_of(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            return &node->v.document.children;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            return &node->v.element.children;
        default:
            return nullptr;
    }
}

}  // namespace

std::string Node::tag_name() const {
    if (!is_element()) return {};
    const GumboElement& el = node_->v.element;
    if (el.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(el.tag);
    // Gumbo has no name for an unknown tag, so it is cut out of the source markup: "<My-Tag id=1>"
    // becomes "My-Tag", then "my-tag". The piece is a copy because the call narrows it in place.
    GumboStringPiece piece = el.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.length);
    for (auto& c : name) c = ascii_lower(c);
    return name;
}

std::optional<std::string_view> Node::attribute(std::string_view name) const {
    if (!is_element()) return std::nullopt;
    const GumboVector& attrs = node_->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
        const auto* attr = static_cast<const GumboAttribute*>(attrs.data[i]);
        // The name is compared exactly, case included. The view points into the tree.
        if (name == attr->name) return std::string_view(attr->value);
    }
    return std::nullopt;
}

bool Node::has_class(std::string_view name) const {
    const auto value = attribute("class");
    if (!value || name.empty()) return false;
    std::string_view rest = *value;
    while (!rest.empty()) {
        while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
        std::size_t len = 0;
        while (len < rest.size() && !is_ascii_space(rest[len])) ++len;
        // Whole class names are compared, so "stress" is not found in "stressed big".
        if (len > 0 && rest.substr(0, len) == name) return true;
        rest.remove_prefix(len);
    }
    return false;
}

std::string_view Node::text() const {
    if (is_text() || is_comment()) return node_->v.text.text;
    return {};
}

std::size_t Node::child_count() const {
    const GumboVector* children = children_of(node_);
    return children ? children->length : 0;
}

// The index must be below child_count(). That count is 0 for a node without a child list, so a
// loop bounded by it never reaches the null pointer here.
Node Node::child(std::size_t index) const {
    return Node(static_cast<const GumboNode*>(children_of(node_)->data[index]));
}

// Reads "#id", "tag", ".class" or "tag.class". "SPAN.Big" gives the tag span and the class Big:
// tags are lower-cased, while ids and classes keep their case.
Selector Selector::parse(std::string_view text) {
    Selector s;
    if (text.starts_with('#')) {
        s.id = std::string(text.substr(1));
        return s;
    }
    const auto dot = text.find('.');
    s.tag_name = std::string(text.substr(0, dot));
    for (auto& c : s.tag_name) c = ascii_lower(c);
    if (dot != std::string_view::npos) s.class_name = std::string(text.substr(dot + 1));
    if (!s.tag_name.empty()) s.tag = gumbo_tag_enum(s.tag_name.c_str());
    return s;
}

bool Selector::matches(Node node) const {
    if (!node.is_element()) return false;
    if (!tag_name.empty()) {
        // Known tags are settled by comparing enum values. All unknown tags share one value, so
        // for them the names must be compared too.
        if (tag != GUMBO_TAG_UNKNOWN) {
            if (node.tag() != tag) return false;
        } else if (node.tag() != GUMBO_TAG_UNKNOWN || node.tag_name() != tag_name) {
            return false;
        }
    }
    if (!class_name.empty() && !node.has_class(class_name)) return false;
    if (!id.empty()) {
        const auto value = node.attribute("id");
        if (!value || *value != id) return false;
    }
    return true;
}

std::vector<Node> select_all(Node root, const Selector& selector) {
    std::vector<Node> found;
    walk(root, [&](Node n) {
        // The root itself is left out, so a search below an element cannot return that element.
        if (n != root && selector.matches(n)) found.push_back(n);
        return n.is_element() || n.is_document();
    });
    return found;
}

Node select_first(Node root, const Selector& selector) {
    Node found;
    walk(root, [&](Node n) {
        // Keeps the first match: a node visited after it is turned down before it is compared.
        if (found) return false;
        if (n != root && selector.matches(n)) {
            found = n;
            return false;
        }
        return n.is_element() || n.is_document();
    });
    return found;
}

std::u32string text_of(Node root, std::u32string_view separator) {
    std::u32string out;
    bool first = true;
    walk(root, [&](Node n) {
        if (n.is_text()) {
            const std::u32string decoded = utf8_to_u32(n.text());
            // piece is a view into decoded, which must stay alive until the text is appended.
            const std::u32string_view piece = trim(decoded);
            if (!piece.empty()) {
                // The separator goes between non-empty pieces, so white space between tags adds
                // none: " a ", a line break and "b" joined with "-" give "a-b".
                if (!first) out.append(separator);
                out.append(piece);
                first = false;
            }
            return false;
        }
        return n.is_element() || n.is_document();
    });
    return out;
}

Document Document::parse(std::string utf8_html) {
    Document doc;
    if (auto limited = limit_depth(utf8_html, MAX_DEPTH)) {
        // Gumbo's tree points back into the markup, as tag_name relies on. Keeping the string on
        // the heap leaves its address unchanged when the Document moves, even for a short string.
        doc.source_ = std::make_unique<std::string>(std::move(*limited));
    } else {
        doc.source_ = std::make_unique<std::string>(std::move(utf8_html));
    }
    doc.arena_ = std::make_unique<ParseArena>();
    GumboOptions options = kGumboDefaultOptions;
    // Gumbo takes its memory from the arena passed as userdata, so the tree goes when the arena
    // does, without gumbo_destroy_output.
    options.allocator = ParseArena::allocate_for_parser;
    options.deallocator = ParseArena::deallocate_for_parser;
    options.userdata = doc.arena_.get();
    // Recording parse errors costs time and memory proportional to the page's nesting for
    // every error; nothing here reads them.
    options.max_errors = 0;
    doc.output_ = gumbo_parse_with_options(&options, doc.source_->data(), doc.source_->size());
    if (!doc.output_ || !doc.output_->document) throw std::runtime_error("HTML parser failed");
    return doc;
}

// The heap objects change owner without moving, so nodes taken from other stay valid as long as
// the new Document lives.
Document::Document(Document&& other) noexcept
    : source_(std::move(other.source_)),
      arena_(std::move(other.arena_)),
      output_(std::exchange(other.output_, nullptr)) {}

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        // The old tree pointer is replaced before its arena is freed, and the markup goes last
        // because the old tree points into it. Nodes from the old tree become invalid here.
        output_ = std::exchange(other.output_, nullptr);
        arena_ = std::move(other.arena_);
        source_ = std::move(other.source_);
    }
    return *this;
}

// The tree lives in the arena: there is nothing to walk and free.
Document::~Document() = default;

}  // namespace lirvanto::html
