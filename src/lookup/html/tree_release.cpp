#include "lookup/html/tree_release.h"

#include <libxml/xmlmemory.h>

namespace lirvanto::html::detail {

namespace {

// The tree builder makes elements, texts and comments only. Every element's and
// attribute's name is in the document's dictionary, and no text's or comment's content
// is: it was copied for the node, and merging texts copies it again. So nothing needs
// asking the dictionary whether it holds a string, as xmlFreeDoc asks of every name and
// every text (a tenth of its cost). Whatever else a tree holds is left to libxml2.

bool is_plain_text(const xmlNode* node) {
    return (node->type == XML_TEXT_NODE || node->type == XML_COMMENT_NODE) && !node->children &&
           !node->properties;
}

void free_plain_text(xmlNodePtr text) {
    if (text->content) xmlFree(text->content);
    xmlFree(text);
}

void free_attributes(xmlAttrPtr attribute) {
    while (attribute) {
        const xmlAttrPtr next = attribute->next;
        xmlNodePtr value = attribute->children;
        if (attribute->atype == 0 && !attribute->ns &&
            (!value || (!value->next && value->type == XML_TEXT_NODE && is_plain_text(value)))) {
            if (value) free_plain_text(value);
            xmlFree(attribute);
        } else {
            attribute->next = nullptr;
            xmlFreePropList(attribute);
        }
        attribute = next;
    }
}

// Frees `node`, whose children are gone.
void free_node(xmlNodePtr node) {
    if (node->type == XML_ELEMENT_NODE && !node->nsDef) {
        free_attributes(node->properties);
        xmlFree(node);
    } else if (is_plain_text(node)) {
        free_plain_text(node);
    } else {
        xmlFreeNode(node);
    }
}

}  // namespace

void free_built_document(xmlDocPtr doc) {
    if (!doc) return;
    if (doc->dict) {
        const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
        xmlNodePtr node = doc->children;
        doc->children = doc->last = nullptr;
        // Children first, then their element, without recursion: the tree is deep.
        while (node) {
            while (node->type == XML_ELEMENT_NODE && node->children) node = node->children;
            const xmlNodePtr next = node->next;
            const xmlNodePtr parent = node->parent;
            free_node(node);
            if (next) {
                node = next;
            } else if (parent && parent != top) {
                parent->children = nullptr;
                node = parent;
            } else {
                node = nullptr;
            }
        }
    }
    xmlFreeDoc(doc);
}

}  // namespace lirvanto::html::detail
