#pragma once

// The tree of a parse, built from the parser's SAX events with our own stack of open
// elements. Used by html_parser.cpp only.
//
// The tree never grows deeper than Document::MAX_DEPTH. When it is full and a new element
// starts, the innermost few open elements move up, with everything they hold, to be the
// last child of the element at half the cap, and the elements in between are closed in
// the tree (they stay open for the parser, and what they held stays where it was).
// Document order is unchanged, every element is kept with its attributes and text, and a
// small structure such as a headword comes through whole however deep it stands. Each
// move makes room for half the cap, so the cost stays linear.

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/html/html.h"

namespace lirvanto::html::detail {

class TreeBuilder {
  public:
    // `observer`, if any, is told of the tree as it is built (see TreeObserver).
    TreeBuilder(xmlDocPtr doc, TreeObserver* observer) : doc_(doc), observer_(observer) {}

    // The element new nodes go into: the innermost one open in the tree, or the document.
    xmlNodePtr parent() const;
    // Adds `node`, a text or a comment, to the parent; false when there is none to add.
    bool add(xmlNodePtr node);
    // Adds `element` to the parent and opens it, for the parser and in the tree.
    void open(xmlNodePtr element);
    // An element open for the parser that the tree leaves out.
    void open_outside_tree(const xmlChar* name);
    // The parser closed its innermost element.
    void close();

    // Text not yet in the tree: the parser hands over one text in many pieces.
    std::string& pending_text() { return text_; }
    // The pending text as a node of the tree; false when it could not be made.
    bool flush_text();

    // The names of the elements open in the parser, outermost first.
    const std::vector<const xmlChar*>& open_names() const { return open_names_; }
    // The elements open in the parser, outermost first, whether or not they are open in
    // the tree; null for those the tree leaves out.
    const std::vector<xmlNodePtr>& open_elements() const { return open_; }
    bool tree_full() const;

  private:
    // Adds `node`; `text` is its content when it is a text.
    bool add(xmlNodePtr node, std::string_view text);
    void cut_back();
    // The tree's shape changes behind the observer: it is told so, and of nothing more.
    void stop_telling();

    xmlDocPtr doc_;
    TreeObserver* observer_;
    // One entry per element open in the parser, with its name interned.
    std::vector<xmlNodePtr> open_;
    std::vector<const xmlChar*> open_names_;
    // For each element open in the tree, outermost first, its entry in `open_`.
    std::vector<std::size_t> tree_entries_;
    std::string text_;
};

}  // namespace lirvanto::html::detail
