#pragma once

#include <string_view>

#include "lookup/html/html.h"

namespace lirvanto {

// What follows a page request: the body decoded by the charset the response declares
// (or the page's own), then parsed into a document tree; `observer`, when given, is told
// of the tree as it is built.
html::Document parse_page(std::string_view body, std::string_view content_type,
                          html::TreeObserver* observer = nullptr);

}  // namespace lirvanto
