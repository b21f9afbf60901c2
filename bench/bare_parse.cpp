// The floor for page extraction: libxml2's HTML parser alone, with its own tree builder,
// on a saved page, as a whole process. lirvanto-extract on the same page is measured
// against it (scripts/parse-floor).
//   lirvanto_bare_parse FILE

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lirvanto_bare_parse FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        std::cerr << "lirvanto_bare_parse: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string page = bytes.str();
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    const bool parsed = doc != nullptr;
    xmlFreeDoc(doc);
    return parsed ? 0 : 1;
}
