#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <string>

namespace lirvanto::bench {

// libxml2's HTML parser with its own tree builder, and the tree's release: the floor the
// extraction is measured against.
inline bool bare_parse(const std::string& page) {
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    const bool parsed = doc != nullptr;
    xmlFreeDoc(doc);
    return parsed;
}

}  // namespace lirvanto::bench
