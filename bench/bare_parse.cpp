// The floor for page extraction: libxml2's HTML parser alone, with its own tree builder,
// on a saved page, as a whole process. lirvanto-extract on the same page is measured
// against it (scripts/parse-floor). The page is read the way lirvanto-extract reads it, in
// 64 KiB blocks into one string, so that only the parse differs between the two.
//   lirvanto_bare_parse FILE

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "page_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lirvanto_bare_parse FILE\n";
        return 2;
    }
    const std::optional<std::string> read = lirvanto::bench::read_page_file(argv[1]);
    if (!read) {
        std::cerr << "lirvanto_bare_parse: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string& page = *read;
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    const bool parsed = doc != nullptr;
    xmlFreeDoc(doc);
    return parsed ? 0 : 1;
}
