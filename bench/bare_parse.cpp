// The floor for page extraction: libxml2's HTML parser alone, with its own tree builder,
// on a saved page, as a whole process. lirvanto-extract on the same page is measured
// against it (scripts/parse-floor). The page is read the way lirvanto-extract reads it, in
// 64 KiB blocks into one string, so that only the parse differs between the two.
//   lirvanto_bare_parse FILE [--warm]
// Under callgrind with --instr-atstart=no only the parse and the tree's release are
// counted; --warm parses the page once before, as a running program has parsed pages
// before (libraries' first calls bind their symbols and set up what they keep).

#include <valgrind/callgrind.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "bare_parse.h"
#include "page_file.h"

int main(int argc, char** argv) {
    const bool warm = argc == 3 && std::string_view(argv[2]) == "--warm";
    if (argc != 2 && !warm) {
        std::cerr << "usage: lirvanto_bare_parse FILE [--warm]\n";
        return 2;
    }
    const std::optional<std::string> read = lirvanto::bench::read_page_file(argv[1]);
    if (!read) {
        std::cerr << "lirvanto_bare_parse: cannot read " << argv[1] << "\n";
        return 1;
    }
    if (warm) lirvanto::bench::bare_parse(*read);
    CALLGRIND_START_INSTRUMENTATION;
    const bool parsed = lirvanto::bench::bare_parse(*read);
    CALLGRIND_STOP_INSTRUMENTATION;
    return parsed ? 0 : 1;
}
