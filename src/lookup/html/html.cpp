/*
 * Reads a parsed libxml2 tree through light handles and owns that tree's lifetime. A Node points
 * at a libxml2 node and a Name at a string in the tree's dictionary, so both are good only while
 * the Document that owns them lives. Searches, text extraction and the replay to an observer all
 * run on walk(), whose callback decides by its return value whether a node's children are visited.
 * The node tests read through the pointer without checking it, so a handle that may be empty has
 * to be tested first.
 */
#include "lookup/html/html.h"

#include <libxml/tree.h>
// After tree.h: before 2.12, dict.h needs the xmlChar it declares.
#include <libxml/dict.h>

#include <algorithm>
#include <cstring>

#include "lookup/html/tree_release.h"
#include "lookup/text/ascii.h"
#include "lookup/text/text.h"

namespace lirvanto::html {

namespace {

// Copies nothing, but finds the length by scanning to the terminating NUL at every call. A null
// pointer becomes an empty view.
std::string_view view(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

}  // namespace

bool Node::is_document() const {
    return node_->type == XML_HTML_DOCUMENT_NODE || node_->type == XML_DOCUMENT_NODE;
}

bool Node::is_element() const { return node_->type == XML_ELEMENT_NODE; }

bool Node::is_text() const {
    return node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE;
}

bool Node::is_comment() const {
    return node_->type == XML_COMMENT_NODE || node_->type == XML_PI_NODE;
}

std::string_view Node::tag_name() const { return is_element() ? view(node_->name) : ""; }

// Compares characters, so `name` may come from anywhere; the Name overload compares pointers and
// works only with names of the same document.
bool Node::has_tag(std::string_view name) const {
    return is_element() && view(node_->name) == name;
}

// Every element's and attribute's name is the document's own copy in its dictionary: the
// parse interns them all there.
bool Node::has_tag(Name name) const { return is_element() && node_->name == name.name_; }

Name Node::tag() const { return is_element() ? Name(node_->name) : Name(); }

namespace {

// The parser stores a value as one text child; an attribute written without a value has
// none.
std::string_view value_of(const xmlAttr* attr) {
    const xmlNode* value = attr->children;
    return value && value->type == XML_TEXT_NODE ? view(value->content) : std::string_view();
}

}  // namespace

// Keeps two cases apart: an absent attribute gives nullopt, one written without a value gives an
// empty view.
std::optional<std::string_view> Node::attribute(std::string_view name) const {
    if (!is_element()) return std::nullopt;
    for (const xmlAttr* attr = node_->properties; attr; attr = attr->next) {
        if (view(attr->name) == name) return value_of(attr);
    }
    return std::nullopt;
}

std::optional<std::string_view> Node::attribute(Name name) const {
    if (!is_element() || !name) return std::nullopt;
    for (const xmlAttr* attr = node_->properties; attr; attr = attr->next) {
        if (attr->name == name.name_) return value_of(attr);
    }
    return std::nullopt;
}

bool Node::has_class(std::string_view name) const {
    const auto value = attribute("class");
    return value && class_list_holds(*value, name);
}

bool class_list_holds(std::string_view classes, std::string_view name) {
    // An empty name would be found at every position, and one with white space could match across
    // two neighbouring classes, though neither can be a class.
    if (name.empty() || std::any_of(name.begin(), name.end(), is_ascii_space)) return false;
    // Found where it stands, then checked for a class of its own: class lists are searched
    // for one name on every element of a page.
    for (std::size_t at = classes.find(name); at != std::string_view::npos;
         at = classes.find(name, at + 1)) {
        // With "nav-item item" and the name "item", the hit at 4 fails because "-" stands before
        // it; the search resumes at 5 and finds 9, which follows a space and ends at the value's
        // end, 13.
        const std::size_t end = at + name.size();
        if ((at == 0 || is_ascii_space(classes[at - 1])) &&
            (end == classes.size() || is_ascii_space(classes[end])))
            return true;
    }
    return false;
}

std::string_view Node::text() const {
    if (is_text() || is_comment()) return view(node_->content);
    return {};
}

Node Node::parent() const { return Node(node_->parent); }

Node Node::first_child() const {
    // Attribute values and entity declarations hang below some node kinds too; only
    // elements and the document have children of the tree.
    return is_element() || is_document() ? Node(node_->children) : Node();
}

Node Node::next_sibling() const { return Node(node_->next); }

// Follows the sibling links at each call and counts texts and comments as well as elements.
std::size_t Node::child_count() const {
    std::size_t count = 0;
    for (Node c = first_child(); c; c = c.next_sibling()) ++count;
    return count;
}

// An index past the last child gives an empty Node. Each call starts from the first child, so
// visiting all children by index takes quadratic time; next_sibling() does not.
Node Node::child(std::size_t index) const {
    Node c = first_child();
    while (c && index-- > 0) c = c.next_sibling();
    return c;
}

Selector Selector::parse(std::string_view text) {
    Selector s;
    // Everything after "#" is the id, dots included, with its case kept.
    if (text.starts_with('#')) {
        s.id = std::string(text.substr(1));
        return s;
    }
    // "DIV.Note" gives tag "div" and class "Note"; ".Note" leaves the tag empty, so any element
    // with that class matches. Only the first dot splits: "p.a.b" asks for one class called "a.b",
    // which matches() compares as a whole.
    const auto dot = text.find('.');
    s.tag_name = ascii_lower(text.substr(0, dot));
    if (dot != std::string_view::npos) s.class_name = std::string(text.substr(dot + 1));
    return s;
}

// Parts left empty are not tested, so a selector with all three empty matches every element.
bool Selector::matches(Node node) const {
    if (!node.is_element()) return false;
    if (!tag_name.empty() && !node.has_tag(tag_name)) return false;
    if (!class_name.empty() && !node.has_class(class_name)) return false;
    if (!id.empty()) {
        const auto value = node.attribute("id");
        if (!value || *value != id) return false;
    }
    return true;
}

std::vector<Node> select_all(Node root, const Selector& selector) {
    std::vector<Node> found;
    // The search goes on below a match, so nested matches are all returned.
    walk(root, [&](Node n) {
        if (n != root && selector.matches(n)) found.push_back(n);
        return n.is_element() || n.is_document();
    });
    return found;
}

Node select_first(Node root, const Selector& selector) {
    Node found;
    walk(root, [&](Node n) {
        // walk() cannot be ended early. Once something is found, the remaining siblings of the
        // open ancestors are still entered, but nothing below them is.
        if (found) return false;
        if (n != root && selector.matches(n)) {
            found = n;
            return false;
        }
        return n.is_element() || n.is_document();
    });
    return found;
}

std::u32string text_of(Node root, std::u32string_view separator, std::size_t* visited) {
    std::u32string out;
    bool first = true;
    walk(root, [&](Node n) {
        // Counts each node entered, root, elements and comments included, and adds to the caller's
        // total without resetting it.
        if (visited) ++*visited;
        if (n.is_text()) {
            const std::u32string decoded = utf8_to_u32(n.text());
            const std::u32string_view piece = trim(decoded);
            // Skipping blank pieces before the separator is written keeps separators from
            // doubling: "a", " ", "b" joined by ", " gives "a, b".
            if (!piece.empty()) {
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

void retell(const Document& document, TreeObserver& observer) {
    observer.began(document.names());
    walk(
        document.root(),
        [&](Node n) {
            if (n.is_element()) {
                observer.opened(n);
                return true;
            }
            if (n.is_text()) observer.text_added(n, n.text());
            if (n.is_comment()) observer.comment_added(n);
            return n.is_document();
        },
        [&](Node n) {
            // walk() calls this for texts, comments and the document too, which have no closing
            // event.
            if (n.is_element()) observer.closed(n);
        });
}

namespace {

// 500000 as "500,000".
std::string with_thousands(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 1000000 gets one with 6 left
        // and one with 3 left, "1,000,000". Without the i > 0 test, 500000 would start with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string describe(CutReason reason) {
    switch (reason) {
        case CutReason::elements:
            return "the page was cut at " + with_thousands(Document::MAX_ELEMENTS) + " elements";
        case CutReason::nodes:
            return "the page was cut at " + with_thousands(Document::MAX_NODES) + " nodes";
        case CutReason::markup:
            return "the page was cut where its markup would take too long to read";
        case CutReason::time:
            return "the page was cut where reading it took too long";
    }
    return "the page was cut";
}

bool Document::is_whole(Node node) const {
    if (!cut_) return true;
    return !node.is_document() && !open_at_cut_.count(node.identity());
}

// The tree itself does not move, so Nodes and Names taken from `other` stay valid under the new
// owner. `other` must give up its pointer, or both destructors would release the same tree.
Document::Document(Document&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)),
      cut_(std::exchange(other.cut_, std::nullopt)),
      open_at_cut_(std::move(other.open_at_cut_)) {}

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        // Handles into the tree held until now end here. Without the self-assignment test this
        // would free the very tree being kept.
        detail::free_built_document(doc_);
        doc_ = std::exchange(other.doc_, nullptr);
        cut_ = std::exchange(other.cut_, std::nullopt);
        open_at_cut_ = std::move(other.open_at_cut_);
    }
    return *this;
}

// The tree is at most MAX_DEPTH deep, and its release is iterative.
Document::~Document() { detail::free_built_document(doc_); }

// libxml2 lays out the leading fields of xmlDoc and xmlNode alike, which lets a Node read the
// document's type and children through this cast.
Node Document::root() const { return Node(reinterpret_cast<const xmlNode*>(doc_)); }

Names Document::names() const { return Names(doc_ ? doc_->dict : nullptr, false); }

// A document being built takes its names from the parser's dictionary as the parser meets
// them: one named before is interned now, and the parser finds it there.
Name Names::of(std::string_view name) const {
    if (!dict_) return Name();
    const auto* bytes = reinterpret_cast<const xmlChar*>(name.data());
    const int length = static_cast<int>(name.size());
    // On a finished document the name is only looked up, so asking adds nothing to the dictionary,
    // and a name it lacks gives an empty Name. The length is passed because a view need not end in
    // NUL.
    return Name(building_ ? xmlDictLookup(dict_, bytes, length)
                          : xmlDictExists(dict_, bytes, length));
}

}  // namespace lirvanto::html
