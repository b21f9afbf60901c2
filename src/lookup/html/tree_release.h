#pragma once
// Releasing a tree that tree_builder.h built. Used by the html room only.
#include <libxml/tree.h>

namespace lirvanto::html::detail {

// Frees `doc` (null is nothing) and every node in it.
void free_built_document(xmlDocPtr doc);

}  // namespace lirvanto::html::detail
