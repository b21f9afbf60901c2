#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// The parser's own types stay behind this interface; only their names are declared here,
// as libxml2 names its structs.
struct _xmlNode;  // NOLINT(bugprone-reserved-identifier)
struct _xmlDoc;   // NOLINT(bugprone-reserved-identifier)
struct _xmlDict;  // NOLINT(bugprone-reserved-identifier)

namespace lirvanto::html {

// A tag or attribute name as one document stores it. A document keeps a single copy of
// each name its elements and attributes use, so a name test is a comparison of copies,
// not of strings: a walk that tests every element of a large page stays cheap. Valid
// while its Document lives; empty when the document has no such name.
class Name {
  public:
    Name() = default;
    explicit operator bool() const { return name_ != nullptr; }
    bool operator==(const Name&) const = default;

  private:
    friend class Node;
    friend class Names;
    explicit Name(const unsigned char* name) : name_(name) {}
    const unsigned char* name_ = nullptr;
};

// Where a document's names come from: the finished document's, or those of a document
// being built, which are the copies its nodes will get.
class Names {
  public:
    // The (lower-case) tag or attribute name.
    Name of(std::string_view name) const;

  private:
    friend class Document;
    Names(_xmlDict* dict, bool building) : dict_(dict), building_(building) {}
    _xmlDict* dict_;
    bool building_;
};

// A light handle on one node of a parsed document; valid while its Document lives.
class Node {
  public:
    Node() = default;
    explicit Node(const _xmlNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Node&) const = default;
    // The same for the same node, different for different ones, while the Document lives.
    const void* identity() const { return node_; }

    bool is_document() const;
    bool is_element() const;
    // Text, white-space-only text and CDATA.
    bool is_text() const;
    // Comments, and processing instructions, which HTML reads as comments.
    bool is_comment() const;

    // The tag name in lower case, as the parser delivers it; "" for a non-element.
    std::string_view tag_name() const;
    // Whether this is an element with that (lower-case) tag name.
    bool has_tag(std::string_view name) const;
    // The tag name as the document stores it; empty for a non-element. One call tells
    // what a pass over every node needs to know of most of them.
    Name tag() const;
    // The same tests with names of this node's document.
    bool has_tag(Name name) const;
    std::optional<std::string_view> attribute(std::string_view name) const;
    std::optional<std::string_view> attribute(Name name) const;
    // Whether the class attribute, split at ASCII white space, holds `name` exactly.
    bool has_class(std::string_view name) const;
    // The content of a text or comment node, well-formed UTF-8 (as the page given to
    // Document::parse is, and character references that name no character give U+FFFD or
    // nothing); "" for other nodes.
    std::string_view text() const;

    Node parent() const;
    Node first_child() const;
    Node next_sibling() const;
    std::size_t child_count() const;
    Node child(std::size_t index) const;

  private:
    const _xmlNode* node_ = nullptr;
};

// Nodes as keys of unordered containers.
struct NodeHash {
    std::size_t operator()(Node node) const noexcept {
        return std::hash<const void*>{}(node.identity());
    }
};

// Whether a class attribute's value, split at ASCII white space, holds `name` exactly.
bool class_list_holds(std::string_view classes, std::string_view name);

// The selectors the sources use: "type", "type.class" and "#id".
struct Selector {
    std::string tag_name;  // "" matches any element
    std::string class_name;
    std::string id;

    static Selector parse(std::string_view text);
    bool matches(Node node) const;
};

// Depth-first, document order, without recursion. `enter(node)` returns whether to visit
// the node's children; `leave(node)` runs after them (also when they were skipped).
template <typename Enter, typename Leave>
void walk(Node root, Enter&& enter, Leave&& leave) {
    if (!enter(root)) {
        leave(root);
        return;
    }
    // The open ancestors, each with the child to visit next.
    std::vector<std::pair<Node, Node>> stack;
    stack.emplace_back(root, root.first_child());
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next) {
            const Node child = next;
            next = child.next_sibling();
            if (enter(child)) {
                stack.emplace_back(child, child.first_child());
            } else {
                leave(child);
            }
        } else {
            const Node done = node;
            stack.pop_back();
            leave(done);
        }
    }
}

template <typename Enter>
void walk(Node root, Enter&& enter) {
    walk(root, std::forward<Enter>(enter), [](Node) {});
}

// Every element below `root` (root itself excluded) that matches, in document order.
std::vector<Node> select_all(Node root, const Selector& selector);
Node select_first(Node root, const Selector& selector);

// The text of a subtree: every text node in document order (comments excluded), each
// trimmed of white space, empty ones dropped, joined by `separator`. When `visited` is
// given, the nodes read are added to it.
std::u32string text_of(Node root, std::u32string_view separator, std::size_t* visited = nullptr);

// Whether a parse that runs far longer than a page of its size needs is ended (on by
// default). Only tools that run the parser under an instruction counter, which slows it
// down fifty times, turn it off.
void set_parse_time_limit(bool enabled);

// Why a parse ended before its page did.
enum class CutReason {
    elements,  // the tree reached Document::MAX_ELEMENTS
    nodes,     // the tree reached Document::MAX_NODES
    markup,    // the parser's searches of its own stack would take too long
    time,      // the parse took too long
};

// What a reader is told of a cut: "the page was cut at 500,000 elements".
std::string describe(CutReason reason);

// Told of the tree as it is built, for a reader that would otherwise walk the whole tree
// once it is done: each node is met while the parse has it at hand. began() comes first,
// with the names the nodes will have. Elements open and close, and texts and comments
// come complete, in document order, each within the element innermost open. What the
// parse leaves out of the tree is not told of, nor is the close of an element open when
// the parse was cut. reshaped() says the tree's shape has changed behind the reader (see
// Document::MAX_DEPTH): what it was told no longer holds, and nothing more is told.
class TreeObserver {
  public:
    virtual ~TreeObserver() = default;
    virtual void began(const Names& names) = 0;
    virtual void opened(Node element) = 0;
    // `content` is text.text(), at hand.
    virtual void text_added(Node text, std::string_view content) = 0;
    virtual void comment_added(Node comment) = 0;
    virtual void closed(Node element) = 0;
    virtual void reshaped() = 0;
};

class Document {
  public:
    // Parses well-formed UTF-8 leniently, as a browser would. CR LF and a lone CR are read
    // as LF, and NUL bytes are dropped; the invisible characters of page_text.h are dropped
    // from texts and comments. Elements that would nest deeper than MAX_DEPTH are attached
    // at that depth instead, as browsers do. Past MAX_ELEMENTS elements (comments count),
    // or MAX_NODES nodes of every kind (attributes and texts count), the parse ends, and
    // the tree holds what came before; so it does when the parse would take too long.
    // `observer`, when given, is told of the tree as it is built.
    static Document parse(std::string_view utf8_html, TreeObserver* observer = nullptr);

    // Why the parse ended early, if it did.
    const std::optional<CutReason>& cut() const { return cut_; }
    // Whether everything of `node` is in the tree: false for the document and each element
    // that was still open when the parse was cut. Nothing that followed the cut is in the
    // tree, so a node that is whole is all the page holds of it.
    bool is_whole(Node node) const;

    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    Node root() const;
    // The document's own copy of a (lower-case) tag or attribute name.
    Name name(std::string_view name) const { return names().of(name); }
    Names names() const;

    static constexpr std::size_t MAX_DEPTH = 512;
    static constexpr std::size_t MAX_ELEMENTS = 500'000;
    // With the 8 MiB page cap, about 200 MB of tree at the most; real pages hold a few
    // thousand nodes.
    static constexpr std::size_t MAX_NODES = 1'000'000;

  private:
    Document(_xmlDoc* doc, std::optional<CutReason> cut, std::unordered_set<const void*> open)
        : doc_(doc), cut_(cut), open_at_cut_(std::move(open)) {}
    _xmlDoc* doc_ = nullptr;
    std::optional<CutReason> cut_;
    std::unordered_set<const void*> open_at_cut_;
};

}  // namespace lirvanto::html
