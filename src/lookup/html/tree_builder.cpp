#include "lookup/html/tree_builder.h"

#include "lookup/html/html.h"

namespace lirvanto::html::detail {

namespace {

// When the tree is full: the depth it is cut back to, and how many of the innermost open
// elements move up with their content.
constexpr std::size_t CUT_TO_DEPTH = Document::MAX_DEPTH / 2;
constexpr std::size_t MOVED_UP = 16;

// Makes `node`, new and of the tree's document, the last child of `parent`. What
// xmlAddChild checks for besides (attributes, a node still in a tree, another document)
// never comes here, and a text after a text, which it merges, goes through it: linking
// the node directly saves a tenth of the tree's cost.
xmlNodePtr append_child(xmlNodePtr parent, xmlNodePtr node) {
    xmlNodePtr last = parent->last;
    if (node->type == XML_TEXT_NODE && last && last->type == XML_TEXT_NODE)
        return xmlAddChild(parent, node);
    node->parent = parent;
    if (last) {
        last->next = node;
        node->prev = last;
    } else {
        parent->children = node;
    }
    parent->last = node;
    return node;
}

}  // namespace

xmlNodePtr TreeBuilder::parent() const {
    return tree_entries_.empty() ? reinterpret_cast<xmlNodePtr>(doc_) : open_[tree_entries_.back()];
}

bool TreeBuilder::add(xmlNodePtr node) { return add(node, std::string_view()); }

bool TreeBuilder::add(xmlNodePtr node, std::string_view text) {
    if (!node) return false;
    xmlNodePtr added = append_child(parent(), node);
    if (!observer_) return true;
    if (added != node) {
        // Merged into the text before it: no node of its own to tell of.
        stop_telling();
    } else if (node->type == XML_TEXT_NODE) {
        observer_->text_added(Node(node), text);
    } else {
        observer_->comment_added(Node(node));
    }
    return true;
}

bool TreeBuilder::tree_full() const { return tree_entries_.size() >= Document::MAX_DEPTH; }

void TreeBuilder::open(xmlNodePtr element) {
    if (tree_full()) cut_back();
    append_child(parent(), element);
    open_.push_back(element);
    open_names_.push_back(element->name);
    tree_entries_.push_back(open_.size() - 1);
    if (observer_) observer_->opened(Node(element));
}

void TreeBuilder::open_outside_tree(const xmlChar* name) {
    open_.push_back(nullptr);
    open_names_.push_back(name);
}

void TreeBuilder::close() {
    if (open_.empty()) return;
    // The parser's innermost element, if it is open in the tree, is the tree's innermost.
    if (!tree_entries_.empty() && tree_entries_.back() == open_.size() - 1) {
        tree_entries_.pop_back();
        if (observer_) observer_->closed(Node(open_.back()));
    }
    open_.pop_back();
    open_names_.pop_back();
}

bool TreeBuilder::flush_text() {
    xmlNodePtr text = xmlNewDocTextLen(doc_, reinterpret_cast<const xmlChar*>(text_.data()),
                                       static_cast<int>(text_.size()));
    const bool added = add(text, text_);
    text_.clear();
    return added;
}

void TreeBuilder::stop_telling() {
    if (!observer_) return;
    observer_->reshaped();
    observer_ = nullptr;
}

void TreeBuilder::cut_back() {
    const std::size_t depth = tree_entries_.size();
    if (depth < CUT_TO_DEPTH + MOVED_UP) return;
    const auto first_closed = tree_entries_.begin() + CUT_TO_DEPTH;
    const auto first_moved = tree_entries_.end() - MOVED_UP;
    xmlNodePtr moved = open_[*first_moved];
    tree_entries_.erase(first_closed, first_moved);
    stop_telling();
    xmlUnlinkNode(moved);
    xmlAddChild(open_[tree_entries_[CUT_TO_DEPTH - 1]], moved);
}

}  // namespace lirvanto::html::detail
