#pragma once

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvanto::html {

class ParseArena;

// A light handle on one node of a parsed document; valid while its Document lives.
class Node {
  public:
    Node() = default;
    explicit Node(const GumboNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Node&) const = default;
    const GumboNode* raw() const { return node_; }

    bool is_document() const { return node_->type == GUMBO_NODE_DOCUMENT; }
    bool is_element() const {
        return node_->type == GUMBO_NODE_ELEMENT || node_->type == GUMBO_NODE_TEMPLATE;
    }
    // Text, white-space-only text and CDATA.
    bool is_text() const {
        return node_->type == GUMBO_NODE_TEXT || node_->type == GUMBO_NODE_WHITESPACE ||
               node_->type == GUMBO_NODE_CDATA;
    }
    bool is_comment() const { return node_->type == GUMBO_NODE_COMMENT; }

    GumboTag tag() const { return is_element() ? node_->v.element.tag : GUMBO_TAG_UNKNOWN; }
    // The tag name in lower case, as the parser delivers it; "" for a non-element.
    std::string tag_name() const;
    std::optional<std::string_view> attribute(std::string_view name) const;
    // Whether the class attribute, split at ASCII white space, holds `name` exactly.
    bool has_class(std::string_view name) const;
    // The UTF-8 content of a text or comment node; "" for other nodes.
    std::string_view text() const;

    Node parent() const { return Node(node_->parent); }
    std::size_t child_count() const;
    Node child(std::size_t index) const;

  private:
    const GumboNode* node_ = nullptr;
};

// The selectors the sources use: "type", "type.class" and "#id".
struct Selector {
    std::string tag_name;  // "" matches any element
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    std::string class_name;
    std::string id;

    static Selector parse(std::string_view text);
    bool matches(Node node) const;
};

// Depth-first, document order, without recursion. `enter(node)` returns whether to visit
// the node's children; `leave(node)` runs after them (also when they were skipped).
template <typename Enter, typename Leave>
void walk(Node root, Enter&& enter, Leave&& leave) {
    struct Frame {
        Node node;
        std::size_t next_child;
    };
    std::vector<Frame> stack;
    if (!enter(root)) {
        leave(root);
        return;
    }
    stack.push_back({root, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child < top.node.child_count()) {
            const Node child = top.node.child(top.next_child++);
            if (enter(child)) {
                stack.push_back({child, 0});
            } else {
                leave(child);
            }
        } else {
            const Node done = top.node;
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
// trimmed of white space, empty ones dropped, joined by `separator`.
std::u32string text_of(Node root, std::u32string_view separator);

class Document {
  public:
    // Parses well-formed UTF-8 leniently, as a browser would. Elements nested deeper than
    // MAX_DEPTH are flattened into their ancestor at that depth, as browsers do.
    static Document parse(std::string utf8_html);

    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    Node root() const { return Node(output_->document); }

    static constexpr std::size_t MAX_DEPTH = 512;

  private:
    Document() = default;
    // The parse tree points into this buffer and lives in this arena, so both stay put
    // when the Document moves; releasing the arena frees the whole tree.
    std::unique_ptr<std::string> source_;
    std::unique_ptr<ParseArena> arena_;
    GumboOutput* output_ = nullptr;
};

// The markup with start tags beyond `max_depth` open elements (and their end tags)
// removed, or nothing when the page stays within the limit.
std::optional<std::string> limit_depth(std::string_view html, std::size_t max_depth);

}  // namespace lirvanto::html
