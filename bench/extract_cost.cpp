// One extraction of a generated page of BYTES, or of a saved page, for counting
// instructions under callgrind:
//   valgrind --tool=callgrind --instr-atstart=no lirvanto_extract_cost primary 204800
//   ... lirvanto_extract_cost primary|fallback BYTES|FILE [--warm]
// Only what follows a response is counted (decoding, the parse, the source's reading,
// freeing the tree); making or reading the page is not. --warm extracts it once before,
// as a running program has read pages before (libraries' first calls bind their symbols
// and set up what they keep). A generated page's result is checked.

#include <valgrind/callgrind.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "lookup/html/html.h"
#include "page_file.h"
#include "page_generator.h"

int main(int argc, char** argv) {
    lirvanto::html::set_parse_time_limit(false);  // callgrind slows the parser down
    using namespace lirvanto;
    const std::string source = argc > 1 ? argv[1] : "";
    const bool warm = argc == 4 && std::string_view(argv[3]) == "--warm";
    if ((argc != 3 && !warm) || (source != "primary" && source != "fallback")) {
        std::cerr << "usage: lirvanto_extract_cost primary|fallback BYTES|FILE [--warm]\n";
        return 2;
    }
    const auto site = source == "primary" ? bench::Site::primary : bench::Site::fallback;
    const std::string size_or_file = argv[2];
    const bool generated = size_or_file.find_first_not_of("0123456789") == std::string::npos;
    std::optional<std::string> read;
    if (generated) {
        read = bench::make_page(site, std::strtoull(argv[2], nullptr, 10));
    } else {
        read = bench::read_page_file(argv[2]);
    }
    if (!read) {
        std::cerr << "lirvanto_extract_cost: cannot read " << argv[2] << "\n";
        return 2;
    }
    const std::string& body = *read;
    const auto extract = [&] { return bench::read_site_page(site, body); };

    if (warm) extract();
    CALLGRIND_START_INSTRUMENTATION;
    const std::optional<LookupResult> result = extract();
    CALLGRIND_STOP_INSTRUMENTATION;

    if (generated && result != bench::expected_result(site)) {
        std::cerr << "unexpected result\n";
        return 1;
    }
    std::cout << body.size() << " bytes\n";
    return 0;
}
