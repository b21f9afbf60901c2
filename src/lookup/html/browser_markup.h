#pragma once

// What libxml2's releases read differently from one another, or from a browser, rewritten
// before the parse into markup that every release reads as a browser does:
// - the text of textarea and title (references decoded), and of xmp, iframe, noembed and
//   noframes (taken as it stands), where a release would parse it as markup; everything
//   after <plaintext> likewise;
// - CDATA sections: text inside svg or math, a comment elsewhere;
// - processing instructions, which add nothing;
// - the comments "<!-->" and "<!--->", which are empty.
// Used by html_parser.cpp only.

#include <string>
#include <string_view>

namespace lirvanto::html::detail {

// Returns false when `page` needs no rewriting; else `out` holds the rewritten page.
bool rewrite_for_browser_reading(std::string_view page, std::string& out);

}  // namespace lirvanto::html::detail
